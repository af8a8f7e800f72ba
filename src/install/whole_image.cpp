/*
 * Reads an image file whole or refuses it, and searches the start of an image for a marker.
 */
#include "install/whole_image.h"

#include <algorithm>

#include "platform/dos/dos_file_images.h"

LoadResult ReadWholeImage(const DosView& view, const std::string& path, std::size_t limit,
                          std::vector<std::uint8_t>& bytes, const DosLocation* located) {
    // The one byte beyond the limit tells a file that just fits from a longer one: with 65280, a
    // read of 65281 bytes is refused.
    ByteImageRead read = ReadByteImage(view, path, limit + 1, located);
    if (Failed(read.failure)) {
        return FailedLoad(read.failure);
    }
    if (read.bytes.size() > limit) {
        return DamagedLoad("is longer than " + std::to_string(limit) + " bytes");
    }
    bytes = std::move(read.bytes);
    return {{}, {}, read.as_read};
}

std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::size_t limit,
                       std::string_view marker) {
    const std::string_view searched(reinterpret_cast<const char*>(bytes.data()),
                                    std::min(bytes.size(), limit));
    // With a limit of 400, an eight-character marker must start at 392 or before.
    return searched.find(marker);
}
