#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos/placed_file.h"

enum class DosLookup {
    kFound,          // place is the existing entry, as its folder names it
    kMissing,        // the folder exists without the name; place is where it would be made
    kInvalidName,    // the last name is no DOS name, so the view holds nothing there
    kFolderMissing,  // a folder on the way is missing
    kDriveMissing,   // the drive is not mapped, or its root folder is gone
};

// Where a DOS path leads on its drive.
struct DosLocation {
    DosLookup lookup = DosLookup::kDriveMissing;
    const DosDrive* drive = nullptr;         // for kFound and kMissing
    std::string place;                       // for kFound and kMissing
    ListedKind kind = ListedKind::kUnknown;  // of a found entry, as its folder's listing tells
};

// One to eight characters, optionally a dot and one to three more, none of them a
// blank, a control character or one of "*+,/:;<=>?[\]|.
bool IsValidDosName(std::string_view name);

// The drive record of a letter in either case, or nullptr when it is no letter.
const DosDrive* DriveOf(const DosView& view, char letter);
DosDrive* DriveOf(DosView& view, char letter);
// The drive record when that drive is mapped, else nullptr.
const DosDrive* MappedDriveOf(const DosView& view, char letter);

// True when the path lies on a mapped drive that is read-only.
bool IsOnReadOnlyDrive(const DosView& view, std::string_view path);

// The next name of a path of "\"-separated names, taken off its front.
std::string_view TakeDosName(std::string_view& text);

// Adds the names of a path of "\"-separated names to those of the directory it starts
// from, in upper case: "." adds nothing, and ".." takes the last name away, never going
// above the root.
void AppendDosNames(std::vector<std::string>& names, std::string_view text);
// The same for the text of a full DOS path, "C:" and then "\NAME" for each name.
void AppendDosNames(std::string& path, std::string_view text);

// True when the path starts with a drive, "C:".
bool NamesDrive(std::string_view path);
// The drive that a path names, in upper case, else the current drive.
char DriveLetterOf(const DosView& view, std::string_view path);

// What the caller needs at the end of a path, when names that differ only in case
// stand for both a file and a folder.
enum class DosEntryKind { kAny, kFile, kFolder };

// Finds the entry of a DOS path: each name is matched against the entries of its folder
// that are DOS names, an entry of the kind needed first (a folder on the way), then an
// exact match, else the first match in any case.
DosLocation LocateDosPath(const DosView& view, std::string_view dos_path,
                          DosEntryKind wanted = DosEntryKind::kAny);
// The same for a full DOS path, as ExpandPath gives it.
DosLocation LocateFullDosPath(const DosView& view, std::string_view full_path, DosEntryKind wanted);

// The kind of what a location found, from its listing where that tells it, else from the
// drive: kMissing for every lookup but kFound.
HostEntryKind KindAt(const DosLocation& location);

// The full DOS path, and the host text of its entry where the folder exists: a host text
// that stops midway would mislead.
PlacedFile PlacedOf(const DosView& view, std::string_view path, const DosLocation& location);
PlacedFile PlaceDosFile(const DosView& view, std::string_view path);

// EraseFile of the file that location found for path.
int EraseFileAt(DosView& view, std::string_view path, const DosLocation& location);
