#include "app/saving.h"

#include <utility>

#include "install/launcher_image.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_path.h"

namespace {

// The two images as saving would write them: the data directory in both slots and the
// display options in the launcher. Empty refusal: both are fit to be written.
struct PatchedImages {
    LauncherImage launcher;
    MainImage main_image;
    std::string refusal;
};

// Works on copies, so that a refused save leaves the state as it was and a later save
// judges only what the dialogues have stored since.
PatchedImages PatchImages(const InstallationState& state, const std::string& directory) {
    PatchedImages patched{state.launcher, state.main_image, {}};
    if (const std::string too_long = DataDirectoryTooLong(directory); !too_long.empty()) {
        patched.refusal = "Not saved: " + too_long;
        return patched;
    }
    if (!StorePathSlot(patched.launcher, directory)) {
        patched.refusal =
            "Not saved: the path of MAIN.KEL in " + directory + " does not fit in KEL.COM";
        return patched;
    }
    StoreDirectorySlot(patched.main_image, directory);
    // KEL finds its settings at the first "config" in MAIN.KEL: an editor command, a
    // directory or colours that spell it would move them for the next start.
    if (FindSettingsBlock(patched.main_image).position != state.main_image.settings_block) {
        patched.refusal =
            "Not saved: config in the editor, directory or colours would hide the settings";
        return patched;
    }
    StoreDisplayOptions(patched.launcher, state.working_display_options);
    return patched;
}

// Each file of the installation, where it was found and what was read of it there.
struct InstallationFile {
    const std::string& found_path;
    const FileAsRead& as_read;
};

// The launcher, the main image, then the command file.
constexpr std::size_t kEraseOrder[] = {0, 2, 1};

// The found copies that are not the files just written, erased after a move. A file
// found under the very path written is not looked at; one under another name is erased
// only when its drive shows it to be another file.
OldFiles SortOldCopies(DosView& view, const InstallationFile (&found)[3],
                       const std::vector<FileToWrite>& files,
                       const std::vector<WrittenFile>& written, bool moved) {
    std::vector<std::string> old_paths;
    for (const std::size_t i : kEraseOrder) {
        if (found[i].found_path != ExpandPath(view, files[i].path)) {
            old_paths.push_back(found[i].found_path);
        }
    }
    if (old_paths.empty()) {
        return {};
    }
    return SortOldFiles(view, old_paths, written, moved);
}

}  // namespace

SaveResult SaveInstallation(DosView& view, const InstallationState& state) {
    const std::string& directory = state.data_directory;
    PatchedImages patched = PatchImages(state, directory);
    if (!patched.refusal.empty()) {
        SaveResult refused;
        refused.refusal = patched.refusal;
        return refused;
    }

    // KEL.CFG goes before MAIN.KEL, whose extension table it follows.
    const InstallationFile found[] = {
        {state.launcher_path, state.launcher_read},
        {state.command_file_path, state.command_file_read},
        {state.main_image_path, state.main_image_read},
    };
    std::vector<FileToWrite> files = {
        LauncherImageFile(directory + "KEL.COM", std::move(patched.launcher)),
        ArchiverEntriesFile(directory + "KEL.CFG", state.archiver_entries,
                            LastIndex(patched.main_image)),
        MainImageFile(directory + "MAIN.KEL", std::move(patched.main_image)),
    };
    // A file that kelconf read is replaced only while it holds what was read: another
    // program, a second kelconf or a hand may have changed it since.
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].loaded_path = found[i].found_path;
        files[i].loaded = found[i].as_read;
    }
    const FilesWritten written = WriteFilesTogether(view, files);
    SaveResult result;
    result.failure = written.failure;
    if (!written.changed.empty()) {
        result.refusal = "Not saved: " + written.changed +
                         " was changed by another program since kelconf read it";
    }
    if (Failed(written.failure) || !written.changed.empty()) {
        return result;
    }
    result.written = written.files;

    // The old copies go only after all three new files stand, so a failure midway still
    // leaves one whole installation.
    const bool moved = !state.previous_data_directory.empty();
    OldFiles old_files = SortOldCopies(view, found, files, written.landed, moved);
    result.erased = std::move(old_files.erased);
    result.left_behind = std::move(old_files.left);
    return result;
}
