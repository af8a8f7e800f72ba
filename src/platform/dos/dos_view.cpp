/*
 * Carries out DOS calls on a DosView: paths, searches, and changes to directories and files. Names
 * are relative to the view's current drive and to the current directory that each drive keeps for
 * itself; ExpandPath joins these into a full path, which the lookups match against the folders.
 * The location found then goes to the drive's backend, which makes the change. Making, erasing and
 * removing first test for a read-only drive, and forget the kept listings just before the backend
 * is called, so that later lookups read the folders afresh.
 */
#include "platform/dos/dos_view.h"

#include <utility>

#include "platform/bounded_text.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos/folder_listings.h"

namespace {

bool IsFileAt(const DosView& view, std::string_view full_path) {
    return KindAt(LocateFullDosPath(view, full_path, DosEntryKind::kFile)) == HostEntryKind::kFile;
}

std::string SearchCandidate(std::string_view entry, std::string_view name) {
    std::string candidate(entry);
    // An entry "C:" stays open: "C:A.KEL" is sought in that drive's current directory, where
    // "C:\A.KEL" would mean its root. back() needs an entry that is not empty, which ListEntries
    // ensures.
    if (entry.back() != ':' && entry.back() != '\\') {
        candidate += '\\';
    }
    candidate += name;
    return candidate;
}

// Tries the name itself, then each entry of the list, as SearchFile does; the first
// candidate that accept takes is the result.
template <typename Accept>
std::string SearchFileWhere(std::string_view name, std::string_view search_list, Accept accept) {
    if (name.empty() || name.size() > kPathCapacity) {
        return {};
    }
    if (accept(name)) {
        return std::string(name);
    }
    for (const std::string_view entry : ListEntries(search_list)) {
        const std::string candidate = SearchCandidate(entry, name);
        // A candidate that is too long is passed over, and the search goes on with the next entry.
        if (candidate.size() <= kPathCapacity && accept(candidate)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

void MapDrive(DosView& view, const DriveMapping& mapping) {
    DosDrive* drive = DriveOf(view, mapping.letter);
    if (drive == nullptr) {
        return;
    }
    drive->mapped = true;
    drive->mapping = mapping;
    // Kept listings are filed under this letter, so it must have one case.
    drive->mapping.letter = UpperCaseLetter(mapping.letter);
    drive->current_directory = "\\";
    drive->backend = MakeDriveBackend(drive->mapping);
}

std::string CurrentDirectory(const DosView& view) {
    const char drive[] = {view.current_drive, ':'};
    return ExpandPath(view, std::string_view(drive, sizeof drive));
}

std::string SearchListFromCurrentDirectory(const DosView& view, std::string_view rest) {
    return Bounded(CurrentDirectory(view) + ";" + std::string(rest), kLineCapacity);
}

std::string GetEnvironment(const DosView& view, std::string_view name) {
    if (UpperCaseAscii(name) != "PATH") {
        return {};
    }
    return Bounded(view.path_variable, kLineCapacity);
}

std::string SearchFile(const DosView& view, std::string_view name, std::string_view search_list,
                       DosLocation* found_at) {
    return SearchFileWhere(name, search_list, [&](std::string_view candidate) {
        DosLocation location = LocateDosPath(view, candidate, DosEntryKind::kFile);
        const bool found = KindAt(location) == HostEntryKind::kFile;
        // found_at is written only on success; otherwise the caller's location stays as it was.
        if (found && found_at != nullptr) {
            *found_at = std::move(location);
        }
        return found;
    });
}

std::string SearchWholeFile(const DosView& view, std::string_view name,
                            std::string_view search_list) {
    return SearchFileWhere(name, search_list, [&](std::string_view candidate) {
        const std::string full_path = ExpandPath(view, candidate);
        // The candidate's own length was tested already, but expanding can lengthen it: in C:\KEL,
        // A.KEL grows from 5 characters to 12. The result is still the candidate as written, not
        // the full path.
        return IsFileAt(view, full_path) && full_path.size() <= kPathCapacity;
    });
}

std::string ExpandPath(const DosView& view, std::string_view name) {
    std::string path{DriveLetterOf(view, name), ':'};
    if (NamesDrive(name)) {
        name.remove_prefix(2);
    }
    const DosDrive* drive = DriveOf(view, path[0]);
    // The root is left out because AppendDosNames puts a backslash before each name. From \KEL on
    // C:, "..\A.KEL" goes from C:\KEL to C: and then to C:\A.KEL.
    if ((name.empty() || name.front() != '\\') && drive != nullptr &&
        drive->current_directory != "\\") {
        path += drive->current_directory;  // in full DOS form already
    }
    AppendDosNames(path, name);
    if (path.size() == 2) {
        path += '\\';
    }
    return path;
}

int ChangeDirectory(DosView& view, std::string_view path) {
    if (path.empty()) {
        return kDosNone;
    }
    if (NamesDrive(path)) {
        if (MappedDriveOf(view, path[0]) == nullptr) {
            return kDosInvalidDrive;
        }
        view.current_drive = UpperCaseAscii(path.substr(0, 1))[0];
        if (path.size() == 2) {
            return kDosNone;
        }
    }
    const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFolder);
    // Reached without a drive in the path when the current drive is not mapped, or when a root
    // folder is gone.
    if (location.lookup == DosLookup::kDriveMissing) {
        return kDosInvalidDrive;
    }
    if (KindAt(location) != HostEntryKind::kFolder) {
        return kDosPathNotFound;
    }
    const std::string full_path = ExpandPath(view, path);
    DriveOf(view, full_path[0])->current_directory = full_path.substr(2);
    return kDosNone;
}

int MakeDirectory(DosView& view, std::string_view path) {
    if (IsOnReadOnlyDrive(view, path)) {
        return kDosAccessDenied;
    }
    const DosLocation location = LocateDosPath(view, path);
    switch (location.lookup) {
        case DosLookup::kMissing:
            ForgetFolderListings(view);
            return location.drive->backend->MakeFolder(location.place);
        // A file of that name bars the new directory just as a folder does.
        case DosLookup::kFound:
            return kDosAccessDenied;
        default:
            return kDosPathNotFound;
    }
}

int EraseFile(DosView& view, std::string_view path) {
    return EraseFileAt(view, path, LocateDosPath(view, path, DosEntryKind::kFile));
}

// The location must come from the same path: the read-only test goes by path, the removal by
// location. It holds its own copy of the place, so it outlasts the forgotten listings.
int EraseFileAt(DosView& view, std::string_view path, const DosLocation& location) {
    if (IsOnReadOnlyDrive(view, path)) {
        return kDosAccessDenied;
    }
    switch (location.lookup) {
        case DosLookup::kFound:
            ForgetFolderListings(view);
            return location.drive->backend->RemoveFile(location.place);
        case DosLookup::kMissing:
        case DosLookup::kInvalidName:
            return kDosFileNotFound;
        default:
            return kDosPathNotFound;
    }
}

int RemoveEmptyDirectory(DosView& view, std::string_view path) {
    if (IsOnReadOnlyDrive(view, path)) {
        return kDosAccessDenied;
    }
    const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFolder);
    // Asking for a folder only settles a choice between names that differ in case, so the lookup
    // may still have found a file.
    if (KindAt(location) != HostEntryKind::kFolder) {
        return kDosPathNotFound;
    }
    if (location.place == "\\") {
        return kDosAccessDenied;  // the root stays
    }
    ForgetFolderListings(view);
    return location.drive->backend->RemoveFolder(location.place);
}

// Of the four attributes only read-only reaches the drive: on a folder drive, the write
// bits of the host mode.
void SetFileAttributes(DosView& view, std::string_view path, std::uint8_t attributes) {
    const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    // Nothing is reported to the caller when the file is missing or the drive is read-only.
    if (location.lookup == DosLookup::kFound && !IsOnReadOnlyDrive(view, path)) {
        location.drive->backend->SetReadOnly(location.place,
                                             (attributes & kAttributeReadOnly) != 0);
    }
}
