#include "platform/dos/dos_file_set.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/byte_digest.h"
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

// An old copy where the view found it.
struct LocatedCopy {
    const OldCopy* copy = nullptr;
    DosLocation location;
};

// The old copies that are there; looking changes nothing, so each folder is read once.
std::vector<LocatedCopy> LocateOldCopies(DosView& view, const std::vector<OldCopy>& old_copies) {
    const KeptFolderListings kept(view);
    std::vector<LocatedCopy> located;
    for (const OldCopy& copy : old_copies) {
        DosLocation location = LocateDosPath(view, copy.dos_path, DosEntryKind::kFile);
        if (location.lookup == DosLookup::kFound) {
            located.push_back({&copy, std::move(location)});
        }
    }
    return located;
}

// For an old copy on a drive that the drive written to cannot judge: the bytes alone tell
// it apart, and bytes that are both what was read and what was written leave it.
OldCopyFate JudgeByBytes(DriveBackend& drive, std::string_view place, const FileAsRead& as_read,
                         const std::vector<std::uint8_t>& written) {
    std::vector<std::uint8_t> now;
    const std::uint64_t most = std::max<std::uint64_t>(as_read.length, written.size()) + 1;
    if (!ReadFileStart(drive, place, most, now)) {
        return OldCopyFate::kUndecided;
    }
    const bool holds_new = now == written;
    const bool holds_read = StartsAsDigested(now, as_read.length, as_read.digest, as_read.to_end);
    if (holds_new && !holds_read) {
        return OldCopyFate::kIsWritten;
    }
    if (!holds_read) {
        return OldCopyFate::kChanged;
    }
    return holds_new ? OldCopyFate::kUndecided : OldCopyFate::kNotJudged;
}

void SortOldCopy(DosView& view, const LocatedCopy& located, OldCopyFate fate, bool erase,
                 const std::vector<FileToWrite>& files, FilesWritten& written) {
    if (fate == OldCopyFate::kNotJudged) {
        fate = JudgeByBytes(*located.location.drive->backend, located.location.place,
                            *located.copy->as_read, BytesToWrite(files[located.copy->written_as]));
        if (fate == OldCopyFate::kNotJudged) {
            fate = erase && !Failed(EraseFileAt(view, located.copy->dos_path, located.location))
                       ? OldCopyFate::kErased
                       : OldCopyFate::kLeft;
        }
    }
    PlacedFile placed = PlacedOf(view, located.copy->dos_path, located.location);
    switch (fate) {
        case OldCopyFate::kErased:
            written.erased.push_back(std::move(placed));
            break;
        case OldCopyFate::kLeft:
            written.left.push_back(std::move(placed));
            break;
        case OldCopyFate::kChanged:
        case OldCopyFate::kUnjournaled:
            if (erase) {
                written.kept.push_back({std::move(placed), fate});
            } else {
                written.left.push_back(std::move(placed));
            }
            break;
        case OldCopyFate::kUndecided:  // it holds the bytes written: nothing old stays
            if (erase) {
                written.kept.push_back({std::move(placed), fate});
            }
            break;
        default:
            break;  // a file written, or gone
    }
}

void NoteAttributesLost(const FileSetCommit& commit, FilesWritten& written) {
    for (std::size_t i = 0; i < commit.attributes_lost.size() && i < written.files.size(); ++i) {
        if (!commit.attributes_lost[i].empty()) {
            written.attributes_lost.push_back({written.files[i], commit.attributes_lost[i]});
        }
    }
}

}  // namespace

FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files,
                                const std::vector<OldCopy>& old_copies, bool erase) {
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
            set.push_back({location.place, &BytesToWrite(file), file.clears_read_only,
                           file.loaded_path.empty() ? nullptr : &file.loaded, loaded_here});
        }
    }
    if (drive == nullptr) {
        return written;
    }
    const std::vector<LocatedCopy> located = LocateOldCopies(view, old_copies);
    std::vector<OldCopyToCommit> copies;
    for (const LocatedCopy& copy : located) {
        copies.push_back({copy.location.drive->backend.get(), copy.location.place,
                          copy.copy->as_read, copy.copy->written_as});
    }
    // Staging makes names, committing replaces them and a failure takes them away again.
    ForgetFolderListings(view);
    const FileSetCommit commit = drive->backend->CommitFileSet(set, copies, erase);
    const std::size_t failed = commit.failed_file;
    written.held_elsewhere = commit.held_elsewhere;
    written.cut_short = commit.cut_short;
    written.put_back = commit.put_back;
    written.journal_kept = commit.journal_kept;
    if (commit.changed) {
        written.changed = commit.changed_old_copy ? located[failed].copy->dos_path
                                                  : written.files[failed].dos_path;
    } else if (Failed(commit.result)) {
        written.failure = FailureOf(files[failed].service, commit.result, written.files[failed]);
    }
    if (commit.changed || commit.held_elsewhere || commit.cut_short || Failed(commit.result)) {
        written.files.clear();
        return written;
    }
    NoteAttributesLost(commit, written);
    // Erasing through the view forgets what it read.
    for (std::size_t i = 0; i < located.size(); ++i) {
        SortOldCopy(view, located[i], commit.old_copies[i], erase, files, written);
    }
    return written;
}
