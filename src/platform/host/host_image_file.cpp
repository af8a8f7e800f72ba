// What the image file services say alike on every host.
#include "platform/host/host_image_file.h"

std::filesystem::path HostJournalPathOf(const std::filesystem::path& image_path) {
    std::filesystem::path name = ".";
    name += image_path.filename();
    name += ".kelconf-journal";
    return FolderOf(image_path) / name;
}
