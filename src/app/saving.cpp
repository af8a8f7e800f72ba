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
std::vector<std::string> OldPaths(const DosView& view, const InstallationState& state) {
    std::vector<std::string> old_paths;
    for (const InstallationFileKind kind : kEraseOrder) {
        const std::string& found = FileOf(state, kind).dos_path;
        if (found != ExpandPath(view, PathWritten(state, kind))) {
            old_paths.push_back(found);
        }
    }
    return old_paths;
}

OldFiles SortOldCopies(DosView& view, const InstallationState& state,
                       const std::vector<WrittenFile>& written, bool moved) {
    const std::vector<std::string> old_paths = OldPaths(view, state);
    if (old_paths.empty()) {
        return {};
    }
    return SortOldFiles(view, old_paths, written, moved);
}

const DosDrive* DriveOfPath(const DosView& view, const std::string& path) {
    return MappedDriveOf(view, SplitDosPath(view, path).drive);
}

std::string DriveName(const DosDrive* drive) {
    return drive != nullptr ? std::string{drive->mapping.letter, ':'} : std::string("?:");
}

bool IsImageDrive(const DosDrive* drive) {
    return drive != nullptr && !drive->mapping.image.empty();
}

// A disk image is changed all or none within itself only: a move between an image and any
// other drive, a folder or another image, is refused before anything is written.
std::string MoveAcrossImageRefusal(const DosView& view, const InstallationState& state) {
    const DosDrive* target = DriveOfPath(view, state.data_directory);
    for (const std::string& old_path : OldPaths(view, state)) {
        const DosDrive* old = DriveOfPath(view, old_path);
        if (old != target && (IsImageDrive(old) || IsImageDrive(target))) {
            return "Not saved: a move from " + DriveName(old) + " to " + DriveName(target) +
                   " is refused, as one of them is a disk image";
        }
    }
    return {};
}

// On a drive that changes its files all or none with removals (an image), a move takes the
// old copies away in the same change as it writes the new ones.
std::vector<std::string> RemovalsWithTheSet(const DosView& view, const InstallationState& state,
                                            bool moved) {
    const DosDrive* target = DriveOfPath(view, state.data_directory);
    if (!moved || target == nullptr || !target->backend->RemovesWithCommit()) {
        return {};
    }
    return OldPaths(view, state);
}

}  // namespace

SaveResult SaveInstallation(DosView& view, const InstallationState& state) {
    PatchedImages patched = PatchImages(state, state.data_directory);
    if (!patched.refusal.empty()) {
        SaveResult refused;
        refused.refusal = patched.refusal;
        return refused;
    }

    const bool moved = !state.previous_data_directory.empty();
    if (moved) {
        SaveResult refused;
        refused.refusal = MoveAcrossImageRefusal(view, state);
        if (!refused.refusal.empty()) {
            return refused;
        }
    }

    std::vector<FileToWrite> files;
    files.reserve(std::size(kWriteOrder));
    for (const InstallationFileKind kind : kWriteOrder) {
        files.push_back(FileToSave(state, patched, kind));
    }
    const std::vector<std::string> removals = RemovalsWithTheSet(view, state, moved);
    FilesWritten written = WriteFilesTogether(view, files, removals);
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
    if (!removals.empty()) {
        result.erased = std::move(written.removed);
        result.left_behind = std::move(written.kept);
        return result;
    }

    // The old copies go only after all three new files stand, so a failure midway still
    // leaves one whole installation.
    OldFiles old_files = SortOldCopies(view, state, written.landed, moved);
    result.erased = std::move(old_files.erased);
    result.left_behind = std::move(old_files.left);
    return result;
}

std::string SaveRefusal(const InstallationState& state) {
    return PatchImages(state, state.data_directory).refusal;
}
