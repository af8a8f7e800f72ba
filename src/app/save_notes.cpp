#include "app/save_notes.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"

SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved) {
    SaveNotes notes;
    notes.directory_dos = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    notes.written = saved.written;
    if (!saved.written.empty()) {
        notes.directory_host = HostFolderTextOf(saved.written.front());
    }
    notes.moved = !state.previous_data_directory.empty();
    const DosDrive* drive = MappedDriveOf(view, notes.directory_dos.front());
    if (drive != nullptr) {
        notes.image = drive->mapping.image;
    }
    notes.erased = saved.erased;
    const std::string launcher =
        ExpandPath(view, FileOf(state, InstallationFileKind::kLauncher).dos_path);
    for (const PlacedFile& file : saved.left_behind) {
        if (file.dos_path == launcher) {
            notes.launcher_found = file;
        }
    }
    return notes;
}
