#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/load_result.h"
#include "platform/dos/dos_view.h"

// Reads every byte of an installation image into bytes; a file longer than the limit
// is not cut short but refused as damaged, so that saving never writes back part of it.
// bytes change only when the whole file is read. located: as ReadByteImage takes it.
LoadResult ReadWholeImage(const DosView& view, const std::string& path, std::size_t limit,
                          std::vector<std::uint8_t>& bytes, const DosLocation* located = nullptr);

// Where the marker first stands whole within the first `limit` bytes, or npos.
std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::size_t limit,
                       std::string_view marker);
