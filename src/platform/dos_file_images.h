#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_view.h"

// The file services of the installation files: a file read or written whole, as
// bytes or as lines of text.

struct ByteImageRead {
    std::vector<std::uint8_t> bytes;  // the bytes read, at most the capacity
    IoFailure failure;
};
struct TextLinesRead {
    std::vector<std::string> lines;  // exactly the count asked for
    IoFailure failure;
};

// Opens for reading and writing, so that a read-only file fails with 5, unless the
// view only reads.
ByteImageRead ReadByteImage(const DosView& view, std::string_view path, std::size_t capacity);
// Written beside the target and renamed over it, with fsync, so that the old file
// stays whole when the write fails. A read-only target fails with 5.
IoFailure WriteByteImage(DosView& view, std::string_view path,
                         const std::vector<std::uint8_t>& bytes);
// Each line is cut to capacity characters.
TextLinesRead ReadTextLines(const DosView& view, std::string_view path, int count,
                            std::size_t capacity);
IoFailure WriteTextLines(DosView& view, std::string_view path,
                         const std::vector<std::string>& lines);
