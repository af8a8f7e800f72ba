#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/drive_mapping.h"
#include "platform/dos_errors.h"

struct FolderListings;

// One DOS drive: a host folder that the user's DOS sees as that drive.
struct DosDrive {
    bool mapped = false;
    DriveMapping mapping;
    std::string current_directory;  // DOS form from the root, no drive: "\" or "\KEL\WORK"
};

// The program's view of the host's files: drives A to Z, the current drive, and
// the value of PATH. Everything the program does with files goes through it.
struct DosView {
    std::array<DosDrive, 26> drives{};
    char current_drive = 'C';   // upper case
    std::string path_variable;  // the DOS PATH, ";"-separated
    // The folder listings kept for the operation under way, or nullptr: every lookup
    // then reads the host folders afresh (see KeptFolderListings).
    FolderListings* listings = nullptr;
    // A view that only looks, for a report: the byte images are opened for reading
    // alone, so that a read-only KEL.COM or MAIN.KEL is read rather than refused with 5.
    bool reads_only = false;
};

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// Maps the drive's letter (either case) onto its host folder; the drive's current
// directory starts at its root. On a read-only drive every write, erase, attribute change
// and folder creation is refused with 5.
void MapDrive(DosView& view, const DriveMapping& mapping);

// The host folder that holds the drive's files.
std::filesystem::path DriveRoot(const DosDrive& drive);

// Makes the current drive and directory those that the host working directory has
// within the mapped drives (the deepest root that holds it), else the lowest mapped
// drive at its root. True when a drive holds the working directory.
bool TakeHostWorkingDirectory(DosView& view, const std::filesystem::path& working_directory);

std::string CurrentDirectory(const DosView& view);
// A search list: the current directory, ";", then the rest, cut to 255 characters.
std::string SearchListFromCurrentDirectory(const DosView& view, std::string_view rest);
std::string GetEnvironment(const DosView& view, std::string_view name);
std::string SearchFile(const DosView& view, std::string_view name, std::string_view search_list);
// As SearchFile, but a file whose full path would be longer than a DOS path is passed
// over as if it were not there, and the search goes on.
std::string SearchWholeFile(const DosView& view, std::string_view name,
                            std::string_view search_list);
std::string ExpandPath(const DosView& view, std::string_view name);
int ChangeDirectory(DosView& view, std::string_view path);
int MakeDirectory(DosView& view, std::string_view path);
int EraseFile(DosView& view, std::string_view path);
void SetFileAttributes(DosView& view, std::string_view path, std::uint8_t attributes);

// True when the two DOS paths name one existing host file (two drives on one folder,
// a name that differs in case).
bool IsSameHostFile(const DosView& view, std::string_view path_a, std::string_view path_b);
