#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/drive_mapping.h"
#include "platform/dos_errors.h"

struct DosLocation;
struct DriveBackend;
struct FolderListings;

// One DOS drive, as the user's DOS sees it, and the backend that holds its files.
struct DosDrive {
    bool mapped = false;
    DriveMapping mapping;
    std::string current_directory;          // DOS form from the root, no drive: "\" or "\KEL\WORK"
    std::shared_ptr<DriveBackend> backend;  // set when mapped; shared by copies of the view
};

// The program's view of the host's files: drives A to Z, the current drive, and
// the value of PATH. Everything the program does with files goes through it.
struct DosView {
    std::array<DosDrive, 26> drives{};
    char current_drive = 'C';   // upper case
    std::string path_variable;  // the DOS PATH, ";"-separated
    // The folder listings kept for the operation under way, or nullptr: every lookup
    // then reads the folders afresh (see KeptFolderListings).
    FolderListings* listings = nullptr;
    // A view that only looks, for a report: the byte images are opened for reading
    // alone, so that a read-only KEL.COM or MAIN.KEL is read rather than refused with 5.
    bool reads_only = false;
    // A view that only looks notes each save cut short that a folder's listing shows, and
    // leaves it for a run that may write to put right.
    bool leaves_cut_short_saves = false;
};

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// Maps the drive's letter (either case) onto what holds its files, which chooses its
// backend; the drive's current directory starts at its root. On a read-only drive every
// write, erase, attribute change and folder creation is refused with 5.
void MapDrive(DosView& view, const DriveMapping& mapping);

std::string CurrentDirectory(const DosView& view);
// A search list: the current directory, ";", then the rest, cut to 255 characters.
std::string SearchListFromCurrentDirectory(const DosView& view, std::string_view rest);
std::string GetEnvironment(const DosView& view, std::string_view name);
// found_at, when given, keeps where the file found lies, so that it is not looked up again.
std::string SearchFile(const DosView& view, std::string_view name, std::string_view search_list,
                       DosLocation* found_at = nullptr);
// As SearchFile, but a file whose full path would be longer than a DOS path is passed
// over as if it were not there, and the search goes on.
std::string SearchWholeFile(const DosView& view, std::string_view name,
                            std::string_view search_list);
std::string ExpandPath(const DosView& view, std::string_view name);
int ChangeDirectory(DosView& view, std::string_view path);
int MakeDirectory(DosView& view, std::string_view path);
int EraseFile(DosView& view, std::string_view path);
// Removes a folder that holds nothing: 5 for one that holds anything or for the root, 3
// where no folder is.
int RemoveEmptyDirectory(DosView& view, std::string_view path);
void SetFileAttributes(DosView& view, std::string_view path, std::uint8_t attributes);
