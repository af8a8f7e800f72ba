#include "app/save_notes.h"

#include <algorithm>
#include <iterator>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"

namespace {

NotedFile NotedFileOf(const PlacedFile& file) {
    return {file.dos_path, file.host.string()};
}

std::vector<NotedFile> NotedFilesOf(const std::vector<PlacedFile>& files) {
    std::vector<NotedFile> noted;
    std::transform(files.begin(), files.end(), std::back_inserter(noted), NotedFileOf);
    return noted;
}

}  // namespace

SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved) {
    SaveNotes notes;
    notes.directory_dos = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    notes.written = NotedFilesOf(saved.written);
    if (!saved.written.empty()) {
        notes.directory_host = saved.written.front().host.parent_path().string();
    }
    notes.moved = !state.previous_data_directory.empty();
    notes.erased = NotedFilesOf(saved.erased);
    const std::string launcher =
        ExpandPath(view, FileOf(state, InstallationFileKind::kLauncher).dos_path);
    for (const PlacedFile& file : saved.left_behind) {
        if (file.dos_path == launcher) {
            notes.launcher_found = NotedFileOf(file);
        }
    }
    return notes;
}
