#include "platform/dos/drive_backend.h"

#include <algorithm>

#include "platform/dos/folder_drive.h"

std::string_view NameOf(const DosEntryName& entry) {
    const auto end = std::find(entry.name.begin(), entry.name.end(), '\0');
    return {entry.name.data(), static_cast<std::size_t>(end - entry.name.begin())};
}

std::shared_ptr<DriveBackend> MakeDriveBackend(const DriveMapping& mapping) {
    return std::make_shared<HostFolderDrive>(HostPathOfText(mapping.folder));
}

std::string PlaceWithin(std::string_view folder, std::string_view name) {
    std::string place(folder);
    if (place.empty() || place.back() != '\\') {
        place += '\\';
    }
    place += name;
    return place;
}
