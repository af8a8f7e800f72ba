#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_image_io.h"
#include "platform/host/host_files.h"

// The undo journal of a change: every sector that the change rewrites, as it was before,
// with the image's size and a checksum over all of it.

struct JournalRecord {
    std::uint64_t offset = 0;  // in the image
    Sector bytes{};
};

std::vector<std::uint8_t> EncodeJournal(const std::vector<JournalRecord>& records,
                                        std::uint64_t image_size);

enum class JournalReading {
    kWhole,
    kTorn,        // cut short or garbled: written by a change that never reached the image
    kOtherImage,  // whole, but made for an image of another size
};

JournalReading DecodeJournal(const std::vector<std::uint8_t>& bytes, std::uint64_t image_size,
                             std::vector<JournalRecord>& records);

// Writes every old sector back, then flushes the image.
HostFileResult PutBackFromJournal(FatImageIo& io, const std::vector<JournalRecord>& records);
