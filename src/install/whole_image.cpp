#include "install/whole_image.h"

#include "platform/dos_file_images.h"

WholeImage ReadWholeImage(const DosView& view, const std::string& path, std::size_t limit) {
    ByteImageRead read = ReadByteImage(view, path, limit + 1);
    WholeImage image{std::move(read.bytes), read.failure, {}};
    if (!Failed(image.failure) && image.bytes.size() > limit) {
        image.damage = "is longer than " + std::to_string(limit) + " bytes";
    }
    return image;
}
