#include "app/saving.h"

#include <iterator>
#include <optional>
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
    StoreExtensionTable(patched.main_image, state.extension_table);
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

// KEL.CFG goes before MAIN.KEL, whose extension table it follows.
constexpr InstallationFileKind kWriteOrder[] = {InstallationFileKind::kLauncher,
                                                InstallationFileKind::kCommandFile,
                                                InstallationFileKind::kMainImage};
constexpr InstallationFileKind kEraseOrder[] = {InstallationFileKind::kLauncher,
                                                InstallationFileKind::kMainImage,
                                                InstallationFileKind::kCommandFile};

std::string PathWritten(const InstallationState& state, InstallationFileKind kind) {
    return state.data_directory + std::string(InstallationFileName(kind));
}

// The patched images are moved into their files, not copied: a large MAIN.KEL is held
// once in the state and once as written.
FileToWrite FileToSave(const InstallationState& state, PatchedImages& patched,
                       InstallationFileKind kind) {
    const std::string path = PathWritten(state, kind);
    FileToWrite file;
    switch (kind) {
        case InstallationFileKind::kLauncher:
            file = LauncherImageFile(path, std::move(patched.launcher));
            break;
        case InstallationFileKind::kMainImage:
            file = MainImageFile(path, std::move(patched.main_image));
            break;
        case InstallationFileKind::kCommandFile:
            file =
                ArchiverEntriesFile(path, state.archiver_entries, state.extension_table.last_index);
            break;
    }
    // A file that kelconf read is replaced only while it holds what was read: another
    // program, a second kelconf or a hand may have changed it since.
    const InstallationFile& found = FileOf(state, kind);
    file.loaded_path = found.dos_path;
    file.loaded = found.as_read;
    return file;
}

// The file, of those in write order, that a failure or a refusal names by its DOS path.
std::optional<InstallationFileKind> KindNamed(const DosView& view,
                                              const std::vector<FileToWrite>& files,
                                              const std::string& dos_path) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!dos_path.empty() && ExpandPath(view, files[i].path) == dos_path) {
            return kWriteOrder[i];
        }
    }
    return std::nullopt;
}

// The found copies that are not the files just written, erased after a move. A file
// found under the very path written is not looked at; one under another name is erased
// only when its drive shows it to be another file.
OldFiles SortOldCopies(DosView& view, const InstallationState& state,
                       const std::vector<WrittenFile>& written, bool moved) {
    std::vector<std::string> old_paths;
    for (const InstallationFileKind kind : kEraseOrder) {
        const std::string& found = FileOf(state, kind).dos_path;
        if (found != ExpandPath(view, PathWritten(state, kind))) {
            old_paths.push_back(found);
        }
    }
    if (old_paths.empty()) {
        return {};
    }
    return SortOldFiles(view, old_paths, written, moved);
}

}  // namespace

SaveResult SaveInstallation(DosView& view, const InstallationState& state) {
    PatchedImages patched = PatchImages(state, state.data_directory);
    if (!patched.refusal.empty()) {
        SaveResult refused;
        refused.refusal = patched.refusal;
        return refused;
    }

    std::vector<FileToWrite> files;
    files.reserve(std::size(kWriteOrder));
    for (const InstallationFileKind kind : kWriteOrder) {
        files.push_back(FileToSave(state, patched, kind));
    }
    const FilesWritten written = WriteFilesTogether(view, files);
    SaveResult result;
    result.failure = written.failure;
    if (!written.changed.empty()) {
        result.refusal = "Not saved: " + written.changed +
                         " was changed by another program since kelconf read it";
    }
    if (Failed(written.failure) || !written.changed.empty()) {
        result.failed_file = KindNamed(
            view, files, Failed(written.failure) ? written.failure.dos_path : written.changed);
        return result;
    }
    result.written = written.files;

    // The old copies go only after all three new files stand, so a failure midway still
    // leaves one whole installation.
    const bool moved = !state.previous_data_directory.empty();
    OldFiles old_files = SortOldCopies(view, state, written.landed, moved);
    result.erased = std::move(old_files.erased);
    result.left_behind = std::move(old_files.left);
    return result;
}

std::string SaveRefusal(const InstallationState& state) {
    return PatchImages(state, state.data_directory).refusal;
}
