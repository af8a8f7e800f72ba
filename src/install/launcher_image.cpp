/*
 * Finds, reads and changes two things inside the launcher's raw bytes: the path that ends in
 * MAIN.KEL and the display-options byte. Loading reads the whole file, locates the path and keeps
 * its offset beside the bytes; storing a directory relies on that offset, so it fails on an image
 * that was not loaded. The same search serves both, so a path is stored only if a later search
 * finds it again. The options byte is taken apart and put together separately, and the bytes
 * finally leave as a file to write.
 */
#include "install/launcher_image.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "install/whole_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_file_images.h"

namespace {

constexpr std::string_view kPathMarker = "MAIN.KEL";
// 71 characters of directory and 8 of name make the 79 of the slot; the NUL comes on top.
static_assert(kDataDirectoryLimit + kPathMarker.size() == kPathCapacity);

PathSlot DamagedSlot(const char* damage) {
    PathSlot slot;
    slot.damage = damage;
    return slot;
}

// The display-options byte is a place of its own; a path that ran over it would be
// overwritten by the options, and the options by the path.
bool CrossesDisplayOptions(std::size_t first, std::size_t end) {
    // The range is half-open: a path from 100 with its end at 144 stops just short of the byte,
    // one with its end at 145 covers it.
    const auto display_offset = static_cast<std::size_t>(kDisplayOptionsOffset);
    return first <= display_offset && display_offset < end;
}

}  // namespace

PathSlot FindPathSlot(const LauncherImage& launcher) {
    const std::uint8_t* const bytes = launcher.bytes.data();
    const std::size_t marker_position =
        FindMarker(launcher.bytes, kPathMarkerSearchLimit, kPathMarker);
    if (marker_position == std::string_view::npos) {
        return DamagedSlot("has no path of MAIN.KEL in its first 400 bytes");
    }
    std::size_t colon = marker_position;
    // With "C:\KEL\MAIN.KEL" at 200 the marker is at 207, the walk back stops at 202, the drive
    // letter is at 200, and the directory is the seven bytes from there to the marker.
    while (colon > 0 && bytes[colon - 1] != ':') {
        --colon;
    }
    // colon is now one past the ":"; a ":" at offset 0 leaves no room for a drive letter.
    if (colon < 2) {
        return DamagedSlot("has no drive letter and colon before MAIN.KEL");
    }
    const std::size_t drive_position = colon - 2;
    if (marker_position - drive_position > kPathCapacity) {
        return DamagedSlot("has a directory longer than 79 characters before MAIN.KEL");
    }
    PathSlot slot;
    slot.position = static_cast<int>(drive_position);
    slot.launcher_directory.assign(bytes + drive_position, bytes + marker_position);
    return slot;
}

LoadResult LoadLauncherImage(const DosView& view, const std::string& path, LauncherImage& launcher,
                             const DosLocation* located) {
    LauncherImage loaded;
    LoadResult read = ReadWholeImage(view, path, kLauncherCapacity, loaded.bytes, located);
    if (!Loaded(read)) {
        return read;
    }
    const PathSlot slot = FindPathSlot(loaded);
    if (!slot.damage.empty()) {
        return DamagedLoad(slot.damage);
    }
    if (loaded.bytes.size() <= static_cast<std::size_t>(kDisplayOptionsOffset)) {
        return DamagedLoad("is too short for the display options at offset 144");
    }
    loaded.path_slot_position = slot.position;
    launcher = std::move(loaded);
    return read;
}

std::string DataDirectoryTooLong(const std::string& data_directory) {
    if (data_directory.size() <= kDataDirectoryLimit) {
        return "";
    }
    return "the directory of KEL can have at most " + std::to_string(kDataDirectoryLimit) +
           " characters, its last \\ included";
}

bool StorePathSlot(LauncherImage& launcher, const std::string& data_directory) {
    if (launcher.path_slot_position < 0 || data_directory.size() > kDataDirectoryLimit) {
        return false;
    }
    const std::string text = data_directory + std::string(kPathMarker);
    const auto first = static_cast<std::size_t>(launcher.path_slot_position);
    const std::size_t end = first + text.size() + 1;  // with the NUL
    // The copy overwrites bytes in place and never lengthens the image, so the NUL must fit too:
    // "D:\K\" at 200 needs 14 bytes and ends at 214.
    if (end > launcher.bytes.size() || CrossesDisplayOptions(first, end)) {
        return false;
    }
    // The path is looked for as the first marker in the first 400 bytes: one that ran
    // past them, or whose directory holds the marker, would not be found again.
    LauncherImage stored = launcher;
    std::copy(text.begin(), text.end(), stored.bytes.begin() + static_cast<long>(first));
    stored.bytes[end - 1] = 0;
    const PathSlot found = FindPathSlot(stored);
    // A directory such as "C:\MAIN.KEL\" fails here: the search stops at the marker inside it and
    // gives back only "C:\".
    if (found.position != launcher.path_slot_position ||
        found.launcher_directory != data_directory) {
        return false;
    }
    launcher.bytes = std::move(stored.bytes);
    return true;
}

std::uint8_t DisplayOptionsByte(const LauncherImage& launcher) {
    const auto offset = static_cast<std::size_t>(kDisplayOptionsOffset);
    return offset < launcher.bytes.size() ? launcher.bytes[offset] : 0;
}

void StoreDisplayOptions(LauncherImage& launcher, std::uint8_t display_options) {
    const auto offset = static_cast<std::size_t>(kDisplayOptionsOffset);
    if (offset < launcher.bytes.size()) {
        launcher.bytes[offset] = display_options;
    }
}

// 0x35 gives four columns, sort order (0x35 & 0x0E) >> 1 = 2, time and hidden files shown, and the
// directory preserved.
DisplayOptionsChoice DecodeDisplayOptions(std::uint8_t display_options) {
    DisplayOptionsChoice choice;
    choice.four_columns = display_options & kFourColumnsBit;
    choice.sort_order = (display_options & kSortOrderMask) >> 1;
    choice.show_time = display_options & kShowTimeBit;
    choice.show_hidden = display_options & kShowHiddenBit;
    choice.not_preserved = display_options & kDirectoryNotPreservedBit;
    return choice;
}

std::uint8_t ComposeDisplayOptions(const DisplayOptionsChoice& choice) {
    // The mask keeps an order above 7 out of the neighbouring bits: 8 << 1 is 0x10, the time bit,
    // and becomes 0.
    const int sort_bits = (choice.sort_order << 1) & kSortOrderMask;
    return static_cast<std::uint8_t>(choice.four_columns | sort_bits | choice.show_time |
                                     choice.show_hidden | choice.not_preserved);
}

FileToWrite LauncherImageFile(const std::string& path, LauncherImage launcher) {
    return ByteImageFile(path, std::move(launcher.bytes));
}
