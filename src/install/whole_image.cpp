#include "install/whole_image.h"

#include "platform/dos/dos_file_images.h"

LoadResult ReadWholeImage(const DosView& view, const std::string& path, std::size_t limit,
                          std::vector<std::uint8_t>& bytes) {
    ByteImageRead read = ReadByteImage(view, path, limit + 1);
    if (Failed(read.failure)) {
        return FailedLoad(read.failure);
    }
    if (read.bytes.size() > limit) {
        return DamagedLoad("is longer than " + std::to_string(limit) + " bytes");
    }
    bytes = std::move(read.bytes);
    return {{}, {}, read.as_read};
}
