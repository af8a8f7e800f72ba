#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/extension_count.h"
#include "install/load_result.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"

// MAIN.KEL is read whole, up to this size; a larger file is refused. The config
// marker is looked for only in its first kConfigMarkerSearchLimit bytes.
inline constexpr std::size_t kMainImageCapacity = 1024 * 1024;
inline constexpr std::size_t kConfigMarkerSearchLimit = 40000;

inline constexpr int kColourTableOffset = 3;  // eight colours, offsets 3 to 10
inline constexpr int kColourCount = 8;
inline constexpr int kLastIndexOffset = 11;
inline constexpr int kExtensionTableOffset = 12;  // slot i at 12 + 4i
inline constexpr int kExtensionSlotSize = 4;
inline constexpr int kEditorSlotOffset = 0;      // from the settings block
inline constexpr int kDirectorySlotOffset = 80;  // from the settings block
inline constexpr int kSlotSize = 80;
inline constexpr int kConfigMarkerOffset = 168;  // from the settings block

// Three characters and a blank, as the main image keeps an extension.
using ExtensionSlot = std::array<char, kExtensionSlotSize>;

inline std::string_view SlotText(const ExtensionSlot& slot) {
    return {slot.data(), slot.size()};
}

// The extensions of the table, slot i paired with archiver entry i.
struct ExtensionTable {
    std::array<ExtensionSlot, kMaximumExtensions> slots{};
    int last_index = 0;  // the table holds slots 0 to last_index, 1 to 10 extensions
};

struct MainImage {
    std::vector<std::uint8_t> bytes;  // every byte of the file
    int settings_block = -1;          // B: 168 bytes before the config marker
};

struct SettingsBlock {
    int position = -1;   // -1: not found
    std::string damage;  // why not
};
SettingsBlock FindSettingsBlock(const MainImage& main_image);

// Changes main_image only when the file is a usable main image. Refuses as damaged an
// image too short for its extension table, with a last index above 9, or with its
// settings block over the ten extension slots. located: as ReadByteImage takes it.
LoadResult LoadMainImage(const DosView& view, const std::string& path, MainImage& main_image,
                         const DosLocation* located = nullptr);

// Entries 0 to 7 of the colour table; an entry that the image does not hold reads as 0
// and is not stored.
std::uint8_t ColourAttribute(const MainImage& main_image, std::size_t entry);
void StoreColourAttribute(MainImage& main_image, std::size_t entry, std::uint8_t attribute);

int LastIndex(const MainImage& main_image);
// The four bytes of an extension slot (three characters and a blank); empty for a slot
// that the image does not hold.
std::string ExtensionSlotText(const MainImage& main_image, int index);
// The table as a loaded main image holds it (a last index of 0 to 9, all ten slots within
// its bytes).
ExtensionTable TakeExtensionTable(const MainImage& main_image);
// Stores slots 0 to the last index, then the last index; the bytes after the last slot
// stay as they were.
void StoreExtensionTable(MainImage& main_image, const ExtensionTable& table);
std::string EditorText(const MainImage& main_image);  // up to the NUL, at most 79
// Each slot store clears the slot's bytes after the text.
void StoreEditorSlot(MainImage& main_image, const std::string& editor_command);
void StoreDirectorySlot(MainImage& main_image, const std::string& data_directory);
// The main image as a file of a set written together. Its read-only, hidden and system
// attributes are cleared, so a read-only target is no obstacle. The file borrows the
// image's bytes, which must stay as they are until it is written.
FileToWrite MainImageFile(const std::string& path, const MainImage& main_image);
