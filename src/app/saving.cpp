#include "app/saving.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "install/launcher_image.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_path.h"

namespace {

// Bytes of MAIN.KEL as they were before saving patched them.
struct KeptBytes {
    std::size_t first = 0;
    std::vector<std::uint8_t> bytes;
};

KeptBytes KeepBytes(const MainImage& main_image, std::size_t first, std::size_t count) {
    KeptBytes kept;
    kept.first = std::min(first, main_image.bytes.size());
    const auto begin = main_image.bytes.begin() + static_cast<std::ptrdiff_t>(kept.first);
    const std::size_t held = std::min(count, main_image.bytes.size() - kept.first);
    kept.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(held));
    return kept;
}

// The images as saving writes them: the data directory in both slots and the display
// options in the launcher. KEL.COM is small and patched as a copy; MAIN.KEL, which may be
// large, is patched where the state holds it, and the bytes that the patch changes are
// kept to be put back. Empty refusal: both are fit to be written.
struct PatchedImages {
    LauncherImage launcher;
    std::vector<KeptBytes> main_image_before;
    std::string refusal;
};

// Puts back what patching changed in the state, so that a save leaves it as the
// dialogues made it and a later save judges only what they have stored since.
void PutBackMainImage(InstallationState& state, const PatchedImages& patched) {
    const std::vector<KeptBytes>& before = patched.main_image_before;
    for (auto kept = before.rbegin(); kept != before.rend(); ++kept) {
        std::copy(kept->bytes.begin(), kept->bytes.end(),
                  state.main_image.bytes.begin() + static_cast<std::ptrdiff_t>(kept->first));
    }
}

std::string PatchRefusal(InstallationState& state, PatchedImages& patched) {
    const std::string& directory = state.data_directory;
    if (const std::string too_long = DataDirectoryTooLong(directory); !too_long.empty()) {
        return "Not saved: " + too_long;
    }
    if (!StorePathSlot(patched.launcher, directory)) {
        return "Not saved: the path of MAIN.KEL in " + directory + " does not fit in KEL.COM";
    }
    MainImage& main_image = state.main_image;
    const auto directory_slot =
        static_cast<std::size_t>(main_image.settings_block + kDirectorySlotOffset);
    patched.main_image_before.push_back(KeepBytes(main_image, directory_slot, kSlotSize));
    StoreDirectorySlot(main_image, directory);
    constexpr std::size_t kTableBytes =
        kExtensionTableOffset - kLastIndexOffset + kExtensionSlotSize * kMaximumExtensions;
    patched.main_image_before.push_back(KeepBytes(main_image, kLastIndexOffset, kTableBytes));
    StoreExtensionTable(main_image, state.extension_table);
    // KEL finds its settings at the first "config" in MAIN.KEL: an editor command, a
    // directory or colours that spell it would move them for the next start.
    if (FindSettingsBlock(main_image).position != main_image.settings_block) {
        return "Not saved: config in the editor, directory or colours would hide the settings";
    }
    StoreDisplayOptions(patched.launcher, state.working_display_options);
    return {};
}

// A refused patch is put back at once.
PatchedImages PatchImages(InstallationState& state) {
    PatchedImages patched{state.launcher, {}, {}};
    patched.refusal = PatchRefusal(state, patched);
    if (!patched.refusal.empty()) {
        PutBackMainImage(state, patched);
    }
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

// The patched launcher is moved into its file and MAIN.KEL is written from the state, so
// that a large MAIN.KEL is held once.
FileToWrite FileToSave(const InstallationState& state, PatchedImages& patched,
                       InstallationFileKind kind) {
    const std::string path = PathWritten(state, kind);
    FileToWrite file;
    switch (kind) {
        case InstallationFileKind::kLauncher:
            file = LauncherImageFile(path, std::move(patched.launcher));
            break;
        case InstallationFileKind::kMainImage:
            file = MainImageFile(path, state.main_image);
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

// The found copies that are not the files about to be written: a file found under the
// very path written is that file.
std::vector<OldCopy> OldCopiesOf(const DosView& view, const InstallationState& state) {
    std::vector<OldCopy> copies;
    for (const InstallationFileKind kind : kEraseOrder) {
        const InstallationFile& found = FileOf(state, kind);
        if (found.dos_path != ExpandPath(view, PathWritten(state, kind))) {
            const auto written_as = static_cast<std::size_t>(
                std::find(std::begin(kWriteOrder), std::end(kWriteOrder), kind) -
                std::begin(kWriteOrder));
            copies.push_back({found.dos_path, &found.as_read, written_as});
        }
    }
    return copies;
}

// The file that a refusal for a change names, by the path written or the path found.
std::optional<InstallationFileKind> KindChanged(const DosView& view, const InstallationState& state,
                                                const std::vector<FileToWrite>& files,
                                                const std::string& dos_path) {
    for (const InstallationFileKind kind : kWriteOrder) {
        if (FileOf(state, kind).dos_path == dos_path) {
            return kind;
        }
    }
    return KindNamed(view, files, dos_path);
}

const DosDrive* DriveOfPath(const DosView& view, const std::string& path) {
    return MappedDriveOf(view, DriveLetterOf(view, path));
}

std::string DriveName(const DosDrive* drive) {
    return drive != nullptr ? std::string{drive->mapping.letter, ':'} : std::string("?:");
}

bool IsImageDrive(const DosDrive* drive) {
    return drive != nullptr && !drive->mapping.image.empty();
}

// A disk image is changed all or none within itself only: a move between an image and any
// other drive, a folder or another image, is refused before anything is written.
std::string MoveAcrossImageRefusal(const DosView& view, const InstallationState& state,
                                   const std::vector<OldCopy>& old_copies) {
    const DosDrive* target = DriveOfPath(view, state.data_directory);
    for (const OldCopy& copy : old_copies) {
        const DosDrive* old = DriveOfPath(view, copy.dos_path);
        if (old != target && (IsImageDrive(old) || IsImageDrive(target))) {
            return "Not saved: a move from " + DriveName(old) + " to " + DriveName(target) +
                   " is refused, as one of them is a disk image";
        }
    }
    return {};
}

std::string RefusalOf(const FilesWritten& written) {
    if (written.held_elsewhere) {
        return "Not saved: another kelconf is saving this installation";
    }
    if (written.cut_short) {
        return "Not saved: a save that was cut short is still to be put right there";
    }
    if (!written.changed.empty()) {
        return "Not saved: " + written.changed +
               " was changed by another program since kelconf read it";
    }
    return {};
}

SaveResult SavePatched(DosView& view, const InstallationState& state, PatchedImages& patched) {
    const std::vector<OldCopy> old_copies = OldCopiesOf(view, state);
    const bool moved = !state.previous_data_directory.empty();
    if (moved) {
        SaveResult refused;
        refused.refusal = MoveAcrossImageRefusal(view, state, old_copies);
        if (!refused.refusal.empty()) {
            return refused;
        }
    }

    std::vector<FileToWrite> files;
    files.reserve(std::size(kWriteOrder));
    for (const InstallationFileKind kind : kWriteOrder) {
        files.push_back(FileToSave(state, patched, kind));
    }
    // The old copies go only after all three new files stand, in the same transaction, so
    // that a failure or a crash midway still leaves one whole installation.
    FilesWritten written = WriteFilesTogether(view, files, old_copies, moved);
    SaveResult result;
    result.failure = written.failure;
    result.refusal = RefusalOf(written);
    result.put_back = written.put_back;
    result.journal_kept = written.journal_kept;
    if (Failed(written.failure)) {
        result.failed_file = KindNamed(view, files, written.failure.dos_path);
    } else if (!written.changed.empty()) {
        result.failed_file = KindChanged(view, state, files, written.changed);
    }
    if (Failed(written.failure) || !result.refusal.empty()) {
        return result;
    }
    result.written = std::move(written.files);
    result.erased = std::move(written.erased);
    result.left_behind = std::move(written.left);
    result.kept = std::move(written.kept);
    result.attributes_lost = std::move(written.attributes_lost);
    return result;
}

}  // namespace

SaveResult SaveInstallation(DosView& view, InstallationState& state) {
    PatchedImages patched = PatchImages(state);
    if (!patched.refusal.empty()) {
        SaveResult refused;
        refused.refusal = patched.refusal;
        return refused;
    }
    SaveResult result = SavePatched(view, state, patched);
    PutBackMainImage(state, patched);
    return result;
}

std::string SaveRefusal(InstallationState& state) {
    PatchedImages patched = PatchImages(state);
    PutBackMainImage(state, patched);
    return patched.refusal;
}
