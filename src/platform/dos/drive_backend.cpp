#include "platform/dos/drive_backend.h"

#include "platform/dos/folder_drive.h"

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
