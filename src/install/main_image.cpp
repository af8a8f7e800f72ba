#include "install/main_image.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "install/whole_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_file_images.h"

namespace {

constexpr std::string_view kConfigMarker = "config";

// The first offset past the extension table that a last index needs.
std::size_t ExtensionTableEnd(int last_index) {
    return static_cast<std::size_t>(kExtensionTableOffset + kExtensionSlotSize * (last_index + 1));
}

bool HoldsSlot(const MainImage& main_image, int slot_offset) {
    return main_image.settings_block >= 0 &&
           static_cast<std::size_t>(main_image.settings_block + slot_offset + kSlotSize) <=
               main_image.bytes.size();
}

// Stores the text cut to 79 characters and fills the rest of the slot with NULs: the
// bytes after the first NUL mean nothing to KEL, but an old longer text left there
// could still spell the config marker.
void StoreSlotText(MainImage& main_image, int slot_offset, const std::string& text) {
    if (!HoldsSlot(main_image, slot_offset)) {
        return;
    }
    const std::string stored = Bounded(text, static_cast<std::size_t>(kSlotSize - 1));
    const auto first = main_image.bytes.begin() + main_image.settings_block + slot_offset;
    const auto end = std::copy(stored.begin(), stored.end(), first);
    std::fill(end, first + kSlotSize, 0);
}

// The offset of extension slot index, or npos for a slot that the image does not hold.
std::size_t ExtensionSlotOffset(const MainImage& main_image, int index) {
    if (index < 0 || index >= kMaximumExtensions) {
        return std::string::npos;
    }
    const auto first = static_cast<std::size_t>(kExtensionTableOffset + kExtensionSlotSize * index);
    if (first + kExtensionSlotSize > main_image.bytes.size()) {
        return std::string::npos;
    }
    return first;
}

std::string CheckExtensionTable(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() <= static_cast<std::size_t>(kLastIndexOffset)) {
        return "is too short for its extension table";
    }
    const int last_index = bytes[kLastIndexOffset];
    if (last_index >= kMaximumExtensions) {
        return "has a last index above 9";
    }
    if (bytes.size() < ExtensionTableEnd(last_index)) {
        return "is too short for its extension table";
    }
    return "";
}

}  // namespace

SettingsBlock FindSettingsBlock(const MainImage& main_image) {
    const std::size_t marker =
        FindMarker(main_image.bytes, kConfigMarkerSearchLimit, kConfigMarker);
    SettingsBlock block;
    if (marker == std::string_view::npos) {
        block.damage = "has no config marker in its first 40000 bytes";
        return block;
    }
    const auto marker_position = static_cast<int>(marker);
    if (marker_position < kConfigMarkerOffset) {
        block.damage = "has its config marker below offset 168";
        return block;
    }
    // The marker lies within the bytes read, so the whole settings block does too.
    block.position = marker_position - kConfigMarkerOffset;
    return block;
}

LoadResult LoadMainImage(const DosView& view, const std::string& path, MainImage& main_image,
                         const DosLocation* located) {
    MainImage loaded;
    LoadResult read = ReadWholeImage(view, path, kMainImageCapacity, loaded.bytes, located);
    if (!Loaded(read)) {
        return read;
    }
    std::string damage = CheckExtensionTable(loaded.bytes);
    if (!damage.empty()) {
        return DamagedLoad(std::move(damage));
    }
    const SettingsBlock block = FindSettingsBlock(loaded);
    if (!block.damage.empty()) {
        return DamagedLoad(block.damage);
    }
    // The editor slot would be stored over extension slots that the archiver table
    // dialogue writes, and each over the other.
    if (static_cast<std::size_t>(block.position) < ExtensionTableEnd(kMaximumExtensions - 1)) {
        return DamagedLoad("has its settings block over its extension table");
    }
    loaded.settings_block = block.position;
    main_image = std::move(loaded);
    return read;
}

int LastIndex(const MainImage& main_image) {
    if (main_image.bytes.size() <= static_cast<std::size_t>(kLastIndexOffset)) {
        return -1;
    }
    return main_image.bytes[kLastIndexOffset];
}

std::uint8_t ColourAttribute(const MainImage& main_image, std::size_t entry) {
    const std::size_t offset = kColourTableOffset + entry;
    return entry < kColourCount && offset < main_image.bytes.size() ? main_image.bytes[offset] : 0;
}

void StoreColourAttribute(MainImage& main_image, std::size_t entry, std::uint8_t attribute) {
    const std::size_t offset = kColourTableOffset + entry;
    if (entry < kColourCount && offset < main_image.bytes.size()) {
        main_image.bytes[offset] = attribute;
    }
}

std::string ExtensionSlotText(const MainImage& main_image, int index) {
    const std::size_t first = ExtensionSlotOffset(main_image, index);
    if (first == std::string::npos) {
        return "";
    }
    const auto slot = main_image.bytes.begin() + static_cast<long>(first);
    return std::string(slot, slot + kExtensionSlotSize);
}

ExtensionTable TakeExtensionTable(const MainImage& main_image) {
    ExtensionTable table;
    table.last_index = std::clamp(LastIndex(main_image), 0, kMaximumExtensions - 1);
    for (int index = 0; index <= table.last_index; ++index) {
        ExtensionSlotText(main_image, index)
            .copy(table.slots[static_cast<std::size_t>(index)].data(), kExtensionSlotSize);
    }
    return table;
}

void StoreExtensionTable(MainImage& main_image, const ExtensionTable& table) {
    if (table.last_index < 0 || table.last_index >= kMaximumExtensions ||
        ExtensionSlotOffset(main_image, table.last_index) == std::string::npos) {
        return;
    }
    for (int index = 0; index <= table.last_index; ++index) {
        const ExtensionSlot& slot = table.slots[static_cast<std::size_t>(index)];
        std::copy(
            slot.begin(), slot.end(),
            main_image.bytes.begin() + static_cast<long>(ExtensionSlotOffset(main_image, index)));
    }
    main_image.bytes[kLastIndexOffset] = static_cast<std::uint8_t>(table.last_index);
}

std::string EditorText(const MainImage& main_image) {
    if (!HoldsSlot(main_image, kEditorSlotOffset)) {
        return "";
    }
    const auto first = main_image.bytes.begin() + main_image.settings_block + kEditorSlotOffset;
    const auto last = first + (kSlotSize - 1);
    return std::string(first, std::find(first, last, 0));
}

void StoreEditorSlot(MainImage& main_image, const std::string& editor_command) {
    StoreSlotText(main_image, kEditorSlotOffset, editor_command);
}

void StoreDirectorySlot(MainImage& main_image, const std::string& data_directory) {
    StoreSlotText(main_image, kDirectorySlotOffset, data_directory);
}

FileToWrite MainImageFile(const std::string& path, const MainImage& main_image) {
    FileToWrite file = BorrowedByteImageFile(path, main_image.bytes);
    // A read-only, hidden or system MAIN.KEL could not be replaced; its attributes are
    // cleared to archive only. Of them only read-only has a host form, and the new
    // file takes its place without it.
    file.clears_read_only = true;
    return file;
}
