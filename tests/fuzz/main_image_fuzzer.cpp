// MAIN.KEL as found on the disk, any bytes: loaded on its own and with the installation,
// then shown by the dialogues that read its tables, left without a change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/discovery.h"
#include "dialogs/archiver_table_dialogue.h"
#include "dialogs/colour_dialogue.h"
#include "fuzz_drive.h"
#include "install/main_image.h"
#include "installation_checks.h"
#include "platform/screen/program_end.h"
#include "support/typed_console.h"

namespace {

constexpr std::string_view kConfigMarker = "config";
constexpr std::size_t kSettingsBlockSize = kConfigMarkerOffset + kConfigMarker.size();
// The colour table, the last index and all ten extension slots end here.
constexpr std::size_t kTablesEnd = kExtensionTableOffset + kExtensionSlotSize * kMaximumExtensions;

// A usable main image keeps every byte; its extension table and its settings block,
// which ends with the first config marker, lie within them.
void CheckLoadedMainImage(const MainImage& main_image, const std::vector<std::uint8_t>& input) {
    Require(main_image.bytes == input);
    Require(input.size() <= kMainImageCapacity);
    const int last_index = LastIndex(main_image);
    Require(last_index >= 0 && last_index < kMaximumExtensions);
    Require(input.size() >= static_cast<std::size_t>(kExtensionTableOffset +
                                                     kExtensionSlotSize * (last_index + 1)));
    Require(main_image.settings_block >= 0);
    const auto block = static_cast<std::size_t>(main_image.settings_block);
    Require(block + kSettingsBlockSize <= input.size());
    Require(FindText(input, kConfigMarker, kConfigMarkerSearchLimit) ==
            block + kConfigMarkerOffset);
    const std::string editor = EditorText(main_image);
    Require(editor.size() < kSlotSize && editor.find('\0') == std::string::npos);
    Require(HoldsText(input, block, editor));
    Require(editor.size() == kSlotSize - 1 || input[block + editor.size()] == 0);
}

// Storing a slot text changes that slot only: the text cut to 79 and its NUL. The
// slot lies past the tables that the other dialogues edit.
void CheckStoredSlot(MainImage main_image, int slot_offset, const std::string& text) {
    Require(static_cast<std::size_t>(main_image.settings_block) >= kTablesEnd);
    const std::vector<std::uint8_t> before = main_image.bytes;
    if (slot_offset == kEditorSlotOffset) {
        StoreEditorSlot(main_image, text);
    } else {
        StoreDirectorySlot(main_image, text);
    }
    const auto first = static_cast<std::size_t>(main_image.settings_block + slot_offset);
    Require(DifferOnlyWithin(before, main_image.bytes, first, first + kSlotSize));
    const std::string stored = text.substr(0, kSlotSize - 1);
    Require(HoldsText(main_image.bytes, first, stored) &&
            main_image.bytes[first + stored.size()] == 0);
    Require(FindSettingsBlock(main_image).position == main_image.settings_block);
}

// The archiver table left at once and eight empty colour answers change nothing.
void CheckDialoguesKeep(const DosView& view, InstallationState& state) {
    const std::vector<std::uint8_t> before = state.main_image.bytes;
    const ExtensionTable table = state.extension_table;
    TypedConsole typed("M\n\n\n\n\n\n\n\n\n");
    try {
        ArchiverTableDialogue(typed.console, view, state);
        ColourDialogue(typed.console, state);
    } catch (const ProgramEnd&) {
        Require(false);
    }
    Require(state.main_image.bytes == before);
    Require(state.extension_table.last_index == table.last_index &&
            state.extension_table.slots == table.slots);
}

void CheckInstallationLoad(DosView& view, const LoadResult& load, const MainImage& loaded,
                           const std::vector<std::uint8_t>& input) {
    InstallationLoad installation = LoadInstallation(view);
    Require(!Failed(installation.failure));
    if (!load.damage.empty()) {
        Require(installation.message ==
                std::vector<std::string>{std::string(kMainImagePath) + " " + load.damage});
        return;
    }
    Require(Found(installation));
    InstallationState& state = installation.state;
    Require(state.main_image.bytes == input);
    Require(state.extension_table.last_index == LastIndex(state.main_image));
    Require(state.main_image.settings_block == loaded.settings_block);
    for (int i = LastIndex(state.main_image) + 1; i < kMaximumExtensions; ++i) {
        const ArchiverEntry& entry = state.archiver_entries[static_cast<std::size_t>(i)];
        Require(entry.extract_command.empty() && entry.second_command.empty() &&
                entry.third_command.empty());
    }
    CheckDialoguesKeep(view, state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DosView view = InstallationView();
    const std::vector<std::uint8_t> input = InputBytes(data, size);
    FuzzDrive().WriteFile(kMainImagePath, input);

    MainImage main_image;
    const LoadResult load = LoadMainImage(view, std::string(kMainImagePath), main_image);
    Require(!Failed(load.failure));
    if (load.damage.empty()) {
        CheckLoadedMainImage(main_image, input);
        CheckStoredSlot(main_image, kEditorSlotOffset, std::string(100, 'E'));
        CheckStoredSlot(main_image, kEditorSlotOffset, "C:\\TOOLS\\Q.COM");
        CheckStoredSlot(main_image, kDirectorySlotOffset, "D:\\NEW\\KEL\\");
    } else {
        Require(main_image.bytes.empty() && main_image.settings_block < 0);
    }
    CheckInstallationLoad(view, load, main_image, input);
    return 0;
}
