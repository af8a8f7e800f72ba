#include "platform/dos/placed_file.h"

#include <algorithm>

#include "platform/host/host_files.h"

// A file of an image drive, "/u/hd.img::\KEL\KEL.COM", lies in "/u/hd.img::\KEL"; one in
// its root in "/u/hd.img::\".
std::string HostFolderTextOf(const PlacedFile& file) {
    if (file.host_text.empty()) {
        return {};
    }
    const std::size_t volume = file.host_text.rfind("::\\");
    if (volume != std::string::npos) {
        const std::size_t last = file.host_text.rfind('\\');
        return file.host_text.substr(0, std::max(last, volume + 3));
    }
    return HostPathText(HostPathOfText(file.host_text).parent_path());
}
