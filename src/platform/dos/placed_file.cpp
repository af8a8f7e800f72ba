#include "platform/dos/placed_file.h"

#include "platform/host/host_files.h"

std::string HostFolderTextOf(const PlacedFile& file) {
    if (file.host_text.empty()) {
        return {};
    }
    return HostPathText(HostPathOfText(file.host_text).parent_path());
}
