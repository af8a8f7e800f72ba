#pragma once

#include <string>

#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// The form of an image file: a raw disk, a fixed VHD (a raw disk and a footer), or a form
// of another program, which is refused with the advice to convert it; and a raw disk's
// partition table, primary entries and the logical partitions of an extended one.

struct ImageFormReading {
    FatRefusal refusal = FatRefusal::kNone;
    HostFileResult host;
    std::string form;  // of a form refused: "a qcow2 image"
};

// Sets the image's form, the size of its disk, and its partitions.
ImageFormReading ReadImageForm(FatImage& image);

bool IsFatPartitionType(std::uint8_t type);
