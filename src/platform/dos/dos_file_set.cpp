#include "platform/dos/dos_file_set.h"

#include <utility>

#include "platform/dos/dos_path.h"
#include "platform/dos/file_service.h"
#include "platform/dos/folder_listings.h"

namespace {

// Where a file of the set goes: an existing file under its own name, a new one under its
// DOS name. The file that was read at the very DOS path written is replaced where it was
// read, so that saving in place reads no folder again; the commit finds out whether that
// file still stands there as it was read.
DosLocation TargetOf(const DosView& view, const FileToWrite& file, bool loaded_here) {
    if (loaded_here && !file.loaded.place.empty()) {
        const DosDrive* drive = MappedDriveOf(view, file.loaded_path.front());
        if (drive != nullptr) {
            return {DosLookup::kFound, drive, file.loaded.place, ListedKind::kUnknown};
        }
    }
    return LocateDosPath(view, file.path, DosEntryKind::kFile);
}

// What the DOS view refuses before the drive is asked. Every file of a set is written by
// one drive, all or none.
HostFileResult RefusalOf(const DosView& view, const FileToWrite& file, const DosLocation& location,
                         const DosDrive* set_drive) {
    if (IsOnReadOnlyDrive(view, file.path)) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonReadOnlyDrive};
    }
    if (location.lookup != DosLookup::kFound && location.lookup != DosLookup::kMissing) {
        HostFileResult result = LookupFailure(location.lookup);
        result.error_number = kDosPathNotFound;
        return result;
    }
    if (set_drive != nullptr && location.drive != set_drive) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonOtherDrive};
    }
    return {};
}

struct OldFile {
    std::string path;
    DosLocation location;
    bool may_be_written = true;
};

// The old files that are there; looking changes nothing, so each folder is read once.
std::vector<OldFile> LocateOldFiles(DosView& view, const std::vector<std::string>& old_paths) {
    const KeptFolderListings kept(view);
    std::vector<OldFile> old;
    for (const std::string& path : old_paths) {
        DosLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
        if (location.lookup == DosLookup::kFound) {
            old.push_back({path, std::move(location), true});
        }
    }
    return old;
}

// Each drive is asked once about all its old files, so that what it makes to tell them
// apart serves them all.
void AskEachDriveOnce(std::vector<OldFile>& old, const std::vector<WrittenFile>& landed) {
    std::vector<bool> asked(old.size(), false);
    for (std::size_t first = 0; first < old.size(); ++first) {
        if (asked[first]) {
            continue;
        }
        const DosDrive* drive = old[first].location.drive;
        std::vector<std::size_t> on_drive;
        std::vector<std::string> places;
        for (std::size_t i = first; i < old.size(); ++i) {
            if (!asked[i] && old[i].location.drive == drive) {
                asked[i] = true;
                on_drive.push_back(i);
                places.push_back(old[i].location.place);
            }
        }
        const std::vector<bool> may_be = drive->backend->MayBeWritten(places, landed);
        for (std::size_t k = 0; k < on_drive.size(); ++k) {
            old[on_drive[k]].may_be_written = may_be[k];
        }
    }
}

// The old files to remove with the set that lie on its drive, and the others.
struct Removals {
    std::vector<std::string> places;
    std::vector<PlacedFile> files;
};

Removals LocateRemovals(DosView& view, const std::vector<std::string>& removals,
                        const DosDrive* drive, std::vector<PlacedFile>& kept) {
    Removals located;
    const KeptFolderListings listed(view);
    for (const std::string& path : removals) {
        const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
        PlacedFile placed = PlacedOf(view, path, location);
        if (location.lookup == DosLookup::kFound && location.drive == drive) {
            located.places.push_back(location.place);
            located.files.push_back(std::move(placed));
        } else if (location.lookup == DosLookup::kFound) {
            kept.push_back(std::move(placed));
        }
    }
    return located;
}

FileSetCommit CommitOnDrive(DosView& view, const DosDrive& drive,
                            const std::vector<FileToCommit>& set,
                            const std::vector<std::string>& removals, FilesWritten& written) {
    if (removals.empty() || !drive.backend->RemovesWithCommit()) {
        ForgetFolderListings(view);
        return drive.backend->CommitFileSet(set);
    }
    const Removals located = LocateRemovals(view, removals, &drive, written.kept);
    std::vector<bool> removed;
    ForgetFolderListings(view);
    FileSetCommit commit = drive.backend->CommitFileSetRemoving(set, located.places, removed);
    for (std::size_t i = 0; i < located.files.size(); ++i) {
        (removed[i] ? written.removed : written.kept).push_back(located.files[i]);
    }
    return commit;
}

}  // namespace

FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files,
                                const std::vector<std::string>& removals) {
    FilesWritten written;
    std::vector<FileToCommit> set;
    const DosDrive* drive = nullptr;
    {
        // Looking at the targets changes nothing: each folder is read once.
        const KeptFolderListings kept(view);
        for (const FileToWrite& file : files) {
            const bool loaded_here =
                !file.loaded_path.empty() && ExpandPath(view, file.path) == file.loaded_path;
            const DosLocation location = TargetOf(view, file, loaded_here);
            written.files.push_back(PlacedOf(view, file.path, location));
            const HostFileResult refused = RefusalOf(view, file, location, drive);
            if (Failed(refused)) {
                written.failure = FailureOf(file.service, refused, written.files.back());
                written.files.clear();
                return written;
            }
            drive = location.drive;
            set.push_back({location.place, &file.bytes, file.clears_read_only,
                           file.loaded_path.empty() ? nullptr : &file.loaded, loaded_here});
        }
    }
    if (drive == nullptr) {
        return written;
    }
    // Staging makes names, committing replaces them and a failure takes them away again.
    FileSetCommit commit = CommitOnDrive(view, *drive, set, removals, written);
    const std::size_t failed = commit.failed_file;
    if (commit.changed) {
        written.changed = written.files[failed].dos_path;
    } else if (Failed(commit.result)) {
        written.failure = FailureOf(files[failed].service, commit.result, written.files[failed]);
    }
    if (commit.changed || Failed(commit.result)) {
        written.files.clear();
        written.removed.clear();
        written.kept.clear();
        return written;
    }
    written.landed = std::move(commit.written);
    return written;
}

OldFiles SortOldFiles(DosView& view, const std::vector<std::string>& old_paths,
                      const std::vector<WrittenFile>& landed, bool erase) {
    std::vector<OldFile> old = LocateOldFiles(view, old_paths);
    AskEachDriveOnce(old, landed);
    // Telling them apart may have made names beside the view.
    ForgetFolderListings(view);
    OldFiles old_files;
    for (const OldFile& file : old) {
        if (file.may_be_written) {
            continue;
        }
        PlacedFile placed = PlacedOf(view, file.path, file.location);
        if (erase && !Failed(EraseFileAt(view, file.path, file.location))) {
            old_files.erased.push_back(std::move(placed));
        } else {
            old_files.left.push_back(std::move(placed));
        }
    }
    return old_files;
}
