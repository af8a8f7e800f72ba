#include "platform/dos/folder_drive.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_replace.h"

namespace {

constexpr std::size_t kDriveCount = 26;

// Calls take for each name of a place, from the root on.
template <typename Take>
void ForEachName(std::string_view place, Take take) {
    while (!place.empty()) {
        const std::string_view name = TakeDosName(place);
        if (!name.empty()) {
            take(name);
        }
    }
}

// Names that cannot be DOS names are passed over before anything is built for them.
void AddDosEntry(FolderListing& listing, HostNameView host_name, ListedKind kind) {
    if (host_name.size() > kDosNameBytes) {
        return;
    }
    DosEntryName entry;
    if (!CopyDosNameOfHostName(host_name, entry.name.data()) ||
        !IsValidDosName(std::string_view(entry.name.data(), host_name.size()))) {
        return;
    }
    entry.kind = kind;
    listing.entries.push_back(entry);
}

// The file that was read is the target when the same DOS path or the same file names both.
bool IsTheFileRead(const FileToCommit& file, const HostTarget& target) {
    if (file.loaded == nullptr) {
        return false;
    }
    return file.loaded_here || (target.status.kind == HostEntryKind::kFile &&
                                IsSameFile(target.status.stamp, file.loaded->stamp));
}

// An old copy that a move would erase, changed since it was read: another program wrote it.
bool ChangedSinceRead(const HostOldCopy& copy, const FileAsRead& as_read) {
    const HostEntryStatus now = StatHostEntry(copy.path);
    return now.kind != HostEntryKind::kMissing &&
           (now.stamp != copy.read_stamp || as_read.moved_while_read);
}

// The folders that a made folder is, or holds, of those given.
bool IsOnTheWayTo(const std::filesystem::path& made, const std::filesystem::path& folder) {
    const auto& outer = made.native();
    const auto& inner = folder.native();
    return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == '/' ||
            inner[outer.size()] == '\\');
}

OldCopyFate FateOf(HostOldCopyFate fate) {
    switch (fate) {
        case HostOldCopyFate::kErased:
            return OldCopyFate::kErased;
        case HostOldCopyFate::kIsSaved:
            return OldCopyFate::kIsWritten;
        case HostOldCopyFate::kChanged:
            return OldCopyFate::kChanged;
        case HostOldCopyFate::kUndecided:
            return OldCopyFate::kUndecided;
        case HostOldCopyFate::kUnjournaled:
            return OldCopyFate::kUnjournaled;
        case HostOldCopyFate::kGone:
            return OldCopyFate::kGone;
        default:
            return OldCopyFate::kLeft;
    }
}

SaveRepairOutcome OutcomeOf(HostRepairOutcome outcome) {
    switch (outcome) {
        case HostRepairOutcome::kPutBack:
            return SaveRepairOutcome::kPutBack;
        case HostRepairOutcome::kFinished:
            return SaveRepairOutcome::kFinished;
        case HostRepairOutcome::kCleared:
            return SaveRepairOutcome::kCleared;
        default:
            return SaveRepairOutcome::kNotRepaired;
    }
}

std::string FolderPlaceOf(const std::string& place) {
    const std::size_t last = place.rfind('\\');
    return last == std::string::npos || last == 0 ? std::string("\\") : place.substr(0, last);
}

// A save cut short whose journal stays where a set goes would be put back over it later.
bool HasUnrepairedSave(const std::vector<SaveRepair>& repairs,
                       const std::vector<FileToCommit>& files) {
    for (const SaveRepair& repair : repairs) {
        const bool unrepaired = repair.outcome == SaveRepairOutcome::kNotRepaired ||
                                repair.outcome == SaveRepairOutcome::kFound;
        for (const FileToCommit& file : files) {
            if (unrepaired && FolderPlaceOf(file.place) == repair.folder) {
                return true;
            }
        }
    }
    return false;
}

// A target that is the file read holds what was read of it while its stamp has not moved.
bool TargetChanged(const FileToCommit& file, const HostTarget& target) {
    return IsTheFileRead(file, target) && !StillAsRead(target.status, *file.loaded);
}

void MakeLowestDriveCurrent(DosView& view) {
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        if (view.drives[index].mapped) {
            view.current_drive = static_cast<char>('A' + index);
            view.drives[index].current_directory = "\\";
            return;
        }
    }
}

// The DOS directory of the host names below a drive's root, from the root down ("\" or
// "\KEL\WORK"); nothing when one of them is no DOS name.
std::optional<std::string> DosDirectoryOfHostNames(HostNameView below) {
    constexpr std::filesystem::path::value_type kSeparators[] = {
        '/', std::filesystem::path::preferred_separator, 0};
    std::string directory;
    while (!below.empty()) {
        const HostNameView name = below.substr(0, below.find_first_of(kSeparators));
        below.remove_prefix(std::min(name.size() + 1, below.size()));
        if (name.empty()) {
            continue;
        }
        directory += '\\';
        const std::size_t at = directory.size();
        directory.resize(at + name.size());
        char* const dos_name = directory.data() + at;
        if (!CopyDosNameOfHostName(name, dos_name) ||
            !IsValidDosName(std::string_view(dos_name, name.size()))) {
            return std::nullopt;
        }
        std::transform(dos_name, dos_name + name.size(), dos_name, UpperCaseLetter);
    }
    return directory.empty() ? "\\" : directory;
}

// The folders are told by the host files they are, so that a root named through a link
// or a relative path is found without resolving any name.
std::array<FileStamp, kDriveCount> FolderDriveRoots(const DosView& view) {
    std::array<FileStamp, kDriveCount> roots{};
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        const DosDrive& drive = view.drives[index];
        const auto* folder = dynamic_cast<const HostFolderDrive*>(drive.backend.get());
        if (drive.mapped && folder != nullptr) {
            const HostEntryStatus status = StatHostEntry(folder->root());
            if (status.kind == HostEntryKind::kFolder) {
                roots[index] = status.stamp;
            }
        }
    }
    return roots;
}

// The lowest drive whose root is the folder, or kDriveCount.
std::size_t DriveWithRoot(const std::array<FileStamp, kDriveCount>& roots,
                          const FileStamp& folder) {
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        if (IsSameFile(roots[index], folder)) {
            return index;
        }
    }
    return kDriveCount;
}

void SaveStaged(HostSave& save, const std::vector<std::size_t>& judged, FileSetCommit& commit) {
    HostCommit step = StageHostSave(save);
    if (!Failed(step.result)) {
        step = CommitHostSave(save);
    }
    commit.result = step.result;
    commit.failed_file = step.failed_file;
    commit.put_back = step.put_back;
    commit.journal_kept = step.journal_kept;
    if (Failed(commit.result)) {
        return;
    }
    FinishHostSave(save);
    for (const HostFileToSave& file : save.files) {
        commit.written.push_back({HostPathText(file.target.path), file.written});
        commit.attributes_lost.push_back(file.attributes_lost);
    }
    for (std::size_t k = 0; k < judged.size(); ++k) {
        commit.old_copies[judged[k]] = FateOf(save.old_copies[k].fate);
    }
}

void CheckAndSave(HostFolderDrive& drive, const std::vector<std::filesystem::path>& made_folders,
                  HostSave& save, const std::vector<FileToCommit>& files,
                  const std::vector<OldCopyToCommit>& old_copies,
                  const std::vector<std::size_t>& judged, FileSetCommit& commit) {
    save.files.resize(files.size());
    std::vector<std::filesystem::path> final_folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        HostFileToSave& file = save.files[i];
        commit.failed_file = i;
        commit.result = InspectHostTarget(drive.HostPath(files[i].place), files[i].clears_read_only,
                                          file.target);
        if (Failed(commit.result)) {
            return;
        }
        if (TargetChanged(files[i], file.target)) {
            commit.changed = true;
            return;
        }
        file.bytes = files[i].bytes;
        file.make_writable = files[i].clears_read_only;
        final_folders.push_back(FolderOf(file.target.path));
    }
    // A symbolic link may lead a target into another folder, which is locked as well.
    if (LockHostFolders(save, final_folders) != HostLocking::kLocked) {
        commit.held_elsewhere = true;
        return;
    }
    for (const std::size_t index : judged) {
        const OldCopyToCommit& old = old_copies[index];
        const auto& old_drive = dynamic_cast<const HostFolderDrive&>(*old.drive);
        HostOldCopy copy{old_drive.HostPath(old.place), old.as_read->stamp,  old.as_read->length,
                         old.as_read->digest,           old.as_read->to_end, old.written_as,
                         HostOldCopyFate::kNotJudged};
        if (save.erase_old_copies && ChangedSinceRead(copy, *old.as_read)) {
            commit.changed = true;
            commit.changed_old_copy = true;
            commit.failed_file = index;
            return;
        }
        save.old_copies.push_back(copy);
    }
    if (save.erase_old_copies) {
        for (const std::filesystem::path& made : made_folders) {
            if (IsOnTheWayTo(made, FolderOf(save.files.front().target.path))) {
                save.made_folders.push_back(made);
            }
        }
    }
    SaveStaged(save, judged, commit);
}

}  // namespace

HostFolderDrive::HostFolderDrive(std::filesystem::path root) : root_(std::move(root)) {}

// The names below the root are joined to the root as text, and a path is parsed once.
std::filesystem::path::string_type HostFolderDrive::HostName(std::string_view place) const {
    std::filesystem::path::string_type host = root_.native();
    bool separator_due = root_.has_filename();  // a root such as "/" ends in one
    ForEachName(place, [&](std::string_view name) {
        if (separator_due) {
            host += std::filesystem::path::preferred_separator;
        }
        separator_due = true;
        host += HostNameOfDosName(name);
    });
    return host;
}

std::filesystem::path HostFolderDrive::HostPath(std::string_view place) const {
    return std::filesystem::path(HostName(place));
}

FolderListing HostFolderDrive::ListFolder(std::string_view folder) {
    FolderListing listing;
    listing.is_folder =
        ListHostFolder(HostName(folder), [&](HostNameView host_name, ListedKind kind) {
            if (!host_name.empty() && host_name.front() == '.') {
                listing.save_cut_short = listing.save_cut_short || IsOwnSaveName(host_name);
                return;
            }
            AddDosEntry(listing, host_name, kind);
        });
    return listing;
}

HostEntryStatus HostFolderDrive::StatusOf(std::string_view place) {
    return StatHostEntry(HostName(place));
}

HostFileResult HostFolderDrive::OpenFile(std::string_view place, HostOpenMode mode,
                                         DriveFile& file) {
    const HostFileResult result = OpenHostFile(file.host, HostName(place), mode);
    file.stamp = file.host.status.stamp;
    return result;
}

HostFileResult HostFolderDrive::ReadFile(DriveFile& file, std::uint8_t* buffer,
                                         std::size_t capacity, std::size_t& count) {
    return ReadHostFile(file.host, buffer, capacity, count);
}

HostFileResult HostFolderDrive::CloseFile(DriveFile& file) {
    return CloseHostFile(file.host);
}

int HostFolderDrive::MakeFolder(std::string_view place) {
    const int error = MakeHostFolder(HostPath(place));
    if (!Failed(error)) {
        made_folders_.push_back(HostPath(place));
    }
    return error;
}

int HostFolderDrive::RemoveFile(std::string_view place) {
    return RemoveHostFile(HostPath(place));
}

int HostFolderDrive::RemoveFolder(std::string_view place) {
    return RemoveHostFolder(HostPath(place));
}

void HostFolderDrive::SetReadOnly(std::string_view place, bool read_only) {
    SetHostReadOnly(HostPath(place), read_only);
}

// The host save: the lock first, so that the check of every target and old copy and the
// commit that follows are one step to any other kelconf.
FileSetCommit HostFolderDrive::CommitFileSet(const std::vector<FileToCommit>& files,
                                             const std::vector<OldCopyToCommit>& old_copies,
                                             bool erase) {
    FileSetCommit commit;
    commit.old_copies.assign(old_copies.size(), OldCopyFate::kNotJudged);
    HostSave save;
    save.erase_old_copies = erase;
    std::vector<std::size_t> judged;  // the old copies on folder drives
    std::vector<std::filesystem::path> folders;
    for (const FileToCommit& file : files) {
        folders.push_back(FolderOf(HostPath(file.place)));
    }
    for (std::size_t i = 0; i < old_copies.size(); ++i) {
        const auto* drive = dynamic_cast<const HostFolderDrive*>(old_copies[i].drive);
        if (drive != nullptr) {
            judged.push_back(i);
            if (erase) {
                folders.push_back(FolderOf(drive->HostPath(old_copies[i].place)));
            }
        }
    }
    if (HasUnrepairedSave(repairs_, files)) {
        commit.cut_short = true;
        return commit;
    }
    if (LockHostFolders(save, folders) != HostLocking::kLocked) {
        UnlockHostFolders(save);
        commit.held_elsewhere = true;
        return commit;
    }
    CheckAndSave(*this, made_folders_, save, files, old_copies, judged, commit);
    UnlockHostFolders(save);
    return commit;
}

FileStamp HostFolderDrive::StampNow(DriveFile& file) {
    return StatOpenHostFile(file.host).stamp;
}

// Each folder once a run: one whose journal stays is not tried again at every listing.
void HostFolderDrive::RepairFolder(std::string_view folder, bool may_write) {
    const std::string place(folder);
    if (std::find(repaired_folders_.begin(), repaired_folders_.end(), place) !=
        repaired_folders_.end()) {
        return;
    }
    repaired_folders_.push_back(place);
    if (!may_write) {
        repairs_.push_back({place, HostText(folder), SaveRepairOutcome::kFound, {}});
        return;
    }
    for (const HostRepair& repair : RepairHostFolder(HostPath(folder))) {
        repairs_.push_back({place, HostText(folder), OutcomeOf(repair.outcome), repair.reason});
    }
}

std::vector<SaveRepair> HostFolderDrive::SaveRepairs() const {
    return repairs_;
}

std::string HostFolderDrive::HostText(std::string_view place) const {
    return HostNameText(HostName(place));
}

std::filesystem::path DriveRoot(const DosDrive& drive) {
    return HostPathOfText(drive.mapping.folder);
}

// From the working directory up, the first folder that is a drive's root is the deepest
// root that holds it; the names below it must all be DOS names.
bool TakeHostWorkingDirectory(DosView& view, const std::filesystem::path& working_directory) {
    const std::array<FileStamp, kDriveCount> roots = FolderDriveRoots(view);
    std::error_code error;
    std::filesystem::path folder =
        std::filesystem::absolute(working_directory, error).lexically_normal();
    const std::filesystem::path::string_type whole = folder.native();  // each folder begins it
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // "/a/b/" names the folder "/a/b"
    }
    for (;;) {
        const HostEntryStatus status = StatHostEntry(folder);
        const std::size_t index = status.kind == HostEntryKind::kFolder
                                      ? DriveWithRoot(roots, status.stamp)
                                      : kDriveCount;
        if (index < kDriveCount) {
            const std::optional<std::string> directory =
                DosDirectoryOfHostNames(HostNameView(whole).substr(folder.native().size()));
            if (!directory) {
                break;
            }
            view.current_drive = static_cast<char>('A' + index);
            view.drives[index].current_directory = *directory;
            return true;
        }
        if (!folder.has_relative_path()) {
            break;  // a root is its own parent
        }
        std::filesystem::path parent = folder.parent_path();
        if (parent.empty()) {
            break;
        }
        folder = std::move(parent);
    }
    MakeLowestDriveCurrent(view);
    return false;
}
