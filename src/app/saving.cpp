#include "app/saving.h"

#include <utility>

#include "install/launcher_image.h"

namespace {

struct WrittenFile {
    const std::string& found_path;
    std::string written_path;
};

// An old copy is erased only when it is another host file than the one just written:
// erasing the same file under another name would lose the installation.
void EraseOldCopy(DosView& view, const WrittenFile& file) {
    const std::string written = ExpandPath(view, file.written_path);
    if (file.found_path == written || IsSameHostFile(view, file.found_path, written)) {
        return;
    }
    EraseFile(view, file.found_path);
}

}  // namespace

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

}  // namespace

SaveResult SaveInstallation(DosView& view, InstallationState& state) {
    const std::string& directory = state.data_directory;
    PatchedImages patched = PatchImages(state, directory);
    if (!patched.refusal.empty()) {
        return {{}, patched.refusal};
    }
    state.launcher = std::move(patched.launcher);
    state.main_image = std::move(patched.main_image);

    const WrittenFile files[] = {
        {state.launcher_path, directory + "KEL.COM"},
        {state.command_file_path, directory + "KEL.CFG"},
        {state.main_image_path, directory + "MAIN.KEL"},
    };
    IoFailure failure = SaveLauncherImage(view, files[0].written_path, state.launcher);
    if (!Failed(failure)) {
        failure = SaveArchiverEntries(view, files[1].written_path, state.archiver_entries,
                                      LastIndex(state.main_image));
    }
    if (!Failed(failure)) {
        failure = SaveMainImage(view, files[2].written_path, state.main_image);
    }
    if (Failed(failure)) {
        return {failure, {}};
    }

    // Erase the old copies only after all three new files are written,
    // so a failure midway still leaves one whole installation.
    if (!state.previous_data_directory.empty()) {
        EraseOldCopy(view, files[0]);
        EraseOldCopy(view, files[2]);
        EraseOldCopy(view, files[1]);
    }
    return {};
}
