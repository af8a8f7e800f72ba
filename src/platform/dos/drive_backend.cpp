/*
 * Picks the backend for a drive from its mapping, where an image goes before a folder, and joins
 * names into places.
 */
#include "platform/dos/drive_backend.h"

#include "platform/dos/fat_image_drive.h"
#include "platform/dos/folder_drive.h"

std::shared_ptr<DriveBackend> MakeDriveBackend(const DriveMapping& mapping) {
    if (!mapping.image.empty()) {
        return std::make_shared<FatImageDrive>(mapping.volume);
    }
    return std::make_shared<HostFolderDrive>(HostPathOfText(mapping.folder));
}

std::string PlaceWithin(std::string_view folder, std::string_view name) {
    std::string place(folder);
    EnterPlace(place, name);
    return place;
}

void EnterPlace(std::string& place, std::string_view name) {
    // The root already ends in "\", so "\" and "KEL" give "\KEL", with no doubled separator.
    if (place.empty() || place.back() != '\\') {
        place += '\\';
    }
    place += name;
}
