#include "app/save_notes.h"

#include <filesystem>

#include "platform/dos_path.h"
#include "platform/dos_text.h"

namespace {

NotedFile NotedFileOf(const DosView& view, const std::string& path) {
    const std::string dos_path = ExpandPath(view, path);
    const HostLocation location = LocateDosPath(view, dos_path, DosEntryKind::kFile);
    const bool placed =
        location.lookup == DosLookup::kFound || location.lookup == DosLookup::kMissing;
    return {dos_path, placed ? location.host.string() : std::string()};
}

bool StillExists(const DosView& view, const NotedFile& file) {
    return LocateDosPath(view, file.dos_path, DosEntryKind::kFile).lookup == DosLookup::kFound;
}

}  // namespace

FoundFiles NoteFoundFiles(const DosView& view, const InstallationState& state) {
    return {NotedFileOf(view, state.launcher_path), NotedFileOf(view, state.main_image_path),
            NotedFileOf(view, state.command_file_path)};
}

SaveNotes NoteSave(const DosView& view, const InstallationState& state, const FoundFiles& found) {
    SaveNotes notes;
    notes.directory_dos = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    for (const char* name : {"KEL.COM", "KEL.CFG", "MAIN.KEL"}) {
        notes.written.push_back(NotedFileOf(view, notes.directory_dos + name));
    }
    notes.directory_host =
        std::filesystem::path(notes.written.front().host_path).parent_path().string();
    notes.moved = !state.previous_data_directory.empty();
    if (notes.moved) {
        for (const NotedFile* file : {&found.launcher, &found.main_image, &found.command_file}) {
            if (!StillExists(view, *file)) {
                notes.erased.push_back(*file);
            }
        }
    }
    // Another name of the file just written (a second drive on the same folder) is no
    // copy left behind.
    const bool launcher_rewritten =
        IsSameHostFile(view, found.launcher.dos_path, notes.written.front().dos_path);
    notes.launcher_found = launcher_rewritten ? notes.written.front() : found.launcher;
    return notes;
}
