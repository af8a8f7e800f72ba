/*
 * Builds the DOS view in steps: the drives first, since the current drive and directory are looked
 * up on them, then PATH, then the current place.
 */
#include "app/dos_view_setup.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/folder_drive.h"

DosView MakeDosView(const HostOptions& options, const std::filesystem::path& working_directory) {
    DosView view;
    for (const DriveMapping& drive : options.drives) {
        MapDrive(view, drive);
    }
    view.path_variable = options.path_variable;
    if (TakeHostWorkingDirectory(view, working_directory)) {
        return view;
    }
    const char lowest_drive = view.current_drive;
    for (const std::string& directory : options.configured_directories) {
        ChangeDirectory(view, directory);  // a directory that is gone leaves the root
    }
    // A configured drive that is not mapped gives way to the drive noted before.
    const bool configured = MappedDriveOf(view, options.configured_drive) != nullptr;
    view.current_drive = configured ? options.configured_drive : lowest_drive;
    return view;
}
