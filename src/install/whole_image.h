#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_view.h"

struct WholeImage {
    std::vector<std::uint8_t> bytes;
    IoFailure failure;
    std::string damage;  // set when the file is longer than the limit
};

// Reads every byte of an installation image; a file longer than the limit is not
// cut short but refused, so that saving never writes back part of it.
WholeImage ReadWholeImage(const DosView& view, const std::string& path, std::size_t limit);
