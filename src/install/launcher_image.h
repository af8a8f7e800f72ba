#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/load_result.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"

// KEL.COM is read whole, up to this size; a larger file is refused.
inline constexpr std::size_t kLauncherCapacity = 65280;
// The path marker is looked for only in the first bytes, where the launcher keeps it.
inline constexpr std::size_t kPathMarkerSearchLimit = 400;
inline constexpr int kDisplayOptionsOffset = 144;
// The path slot holds the data directory and "MAIN.KEL" in 79 characters.
inline constexpr std::size_t kDataDirectoryLimit = 71;

// Bits of the display-options byte.
inline constexpr std::uint8_t kFourColumnsBit = 0x01;
inline constexpr std::uint8_t kSortOrderMask = 0x0E;
inline constexpr std::uint8_t kShowTimeBit = 0x10;
inline constexpr std::uint8_t kShowHiddenBit = 0x20;
inline constexpr std::uint8_t kDirectoryNotPreservedBit = 0x40;

// Sort orders 0 to 4 have a meaning: by name, extension, size, time, and none.
inline constexpr int kSortOrderCount = 5;

// The display-options byte taken apart; each flag keeps its bit in place.
struct DisplayOptionsChoice {
    std::uint8_t four_columns = 0;   // 0 or kFourColumnsBit
    int sort_order = 0;              // 0 to 4; 5 to 7 mean nothing but are carried
    std::uint8_t show_time = 0;      // 0 or kShowTimeBit
    std::uint8_t show_hidden = 0;    // 0 or kShowHiddenBit
    std::uint8_t not_preserved = 0;  // 0 or kDirectoryNotPreservedBit
};

struct LauncherImage {
    std::vector<std::uint8_t> bytes;  // every byte of the file
    int path_slot_position = -1;      // the drive letter of the main image's path
};

struct PathSlot {
    int position = -1;               // -1: the slot was not found
    std::string launcher_directory;  // "C:\KEL\": up to the marker, with its backslash
    std::string damage;              // why the slot was not found
};

// The slot ends at the first "MAIN.KEL" and begins at the drive letter before the
// nearest ":" in front of it.
PathSlot FindPathSlot(const LauncherImage& launcher);

// Changes launcher only when the file is a usable launcher. located: as ReadByteImage
// takes it.
LoadResult LoadLauncherImage(const DosView& view, const std::string& path, LauncherImage& launcher,
                             const DosLocation* located = nullptr);

// Empty when the data directory, its last "\" included, leaves room for "MAIN.KEL" in
// the path slot; otherwise why not, in words that begin in lower case.
std::string DataDirectoryTooLong(const std::string& data_directory);

// False, changing nothing, when the new path and its NUL would not lie within the
// bytes read, the data directory leaves no room for the name, or the path would not
// be found again in the same place.
[[nodiscard]] bool StorePathSlot(LauncherImage& launcher, const std::string& data_directory);
std::uint8_t DisplayOptionsByte(const LauncherImage& launcher);
void StoreDisplayOptions(LauncherImage& launcher, std::uint8_t display_options);

DisplayOptionsChoice DecodeDisplayOptions(std::uint8_t display_options);
// Bit 7 means nothing and is always clear in the result.
std::uint8_t ComposeDisplayOptions(const DisplayOptionsChoice& choice);

// The launcher image as a file of a set written together.
FileToWrite LauncherImageFile(const std::string& path, LauncherImage launcher);
