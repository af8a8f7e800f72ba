/*
 * Carries out the dialogues' changes on the installation state in memory. The extension table and
 * the archiver entries are parallel arrays that share one index, and last_index alone says how
 * many slots count, so adding, deleting and replacing must keep all three in step. Operations that
 * can be refused make their tests before the first write. Texts are cut to their capacity on the
 * way in, and the data directory gets its last backslash here.
 */
#include "install/installation_edits.h"

#include "install/launcher_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr std::size_t kExtensionLength = 3;

int ExtensionCount(const InstallationState& state) {
    return state.extension_table.last_index + 1;
}

// KEL's own rule: every code from small a up loses 0x20, which turns the small letters
// into capitals and changes a few other characters as well.
char StoredExtensionCharacter(char typed) {
    // Without the unsigned type, codes from 0x80 up could be negative where char is signed and
    // would miss the test.
    const auto code = static_cast<unsigned char>(typed);
    // For example "a" (0x61) becomes "A" (0x41), and "{" (0x7B) becomes "[" (0x5B).
    return code >= 0x61 ? static_cast<char>(code - 0x20) : typed;
}

}  // namespace

void SetColour(InstallationState& state, std::size_t entry, std::uint8_t attribute) {
    StoreColourAttribute(state.main_image, entry, attribute);
}

void SetEditorCommand(InstallationState& state, const std::string& editor_command) {
    StoreEditorSlot(state.main_image, Bounded(editor_command, kPathCapacity));
}

void SetDisplayOptions(InstallationState& state, std::uint8_t display_options) {
    // The byte is kept beside the launcher image, not in it, so the dialogue can still decode the
    // loaded byte on a later visit.
    state.working_display_options = display_options;
}

EditRefusal ExtensionFromText(std::string_view text, ExtensionSlot& extension) {
    if (text.size() > kExtensionLength) {
        return {"not a correct ext. Try again"};
    }
    // Blanks fill the whole slot first, because FindArchiverExtension compares whole slots. An
    // empty text is accepted and gives an extension of blanks.
    extension.fill(' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        extension[i] = StoredExtensionCharacter(text[i]);
    }
    return {};
}

int FindArchiverExtension(const InstallationState& state, const ExtensionSlot& extension) {
    // Slots past last_index can still hold old extensions and must not be searched. The extension
    // sought has to be in stored form, as ExtensionFromText makes it.
    for (int index = 0; index < ExtensionCount(state); ++index) {
        if (state.extension_table.slots[static_cast<std::size_t>(index)] == extension) {
            return index;
        }
    }
    return -1;
}

EditRefusal MissingExtensionRefusal(const InstallationState& state,
                                    const ExtensionSlot& extension) {
    if (FindArchiverExtension(state, extension) < 0) {
        return {"not present, try again"};
    }
    return {};
}

EditRefusal AddingArchiverEntryRefusal(const InstallationState& state) {
    if (ExtensionCount(state) >= kMaximumExtensions) {
        return {"Ten extensions are present, no more can be added"};
    }
    return {};
}

EditRefusal DeletingArchiverEntryRefusal(const InstallationState& state) {
    if (ExtensionCount(state) <= 1) {
        return {"Only one extension is left, it cannot be deleted"};
    }
    return {};
}

EditRefusal AddArchiverEntry(InstallationState& state, const ExtensionSlot& extension,
                             const ArchiverEntry& entry) {
    if (EditRefusal full = AddingArchiverEntryRefusal(state); Refused(full)) {
        return full;
    }
    // Tested before BeginArchiverEntry, which would already have lengthened the table. The third
    // command may be empty, which stands for file-list mode.
    if (entry.extract_command.empty() || entry.second_command.empty()) {
        return {"You must type something !"};
    }
    // The refusal can be dropped because the table was found to have room above; last_index now
    // points to the new slot.
    static_cast<void>(BeginArchiverEntry(state, extension));
    state.archiver_entries[static_cast<std::size_t>(state.extension_table.last_index)] =
        BoundedArchiverEntry(entry);
    return {};
}

EditRefusal BeginArchiverEntry(InstallationState& state, const ExtensionSlot& extension) {
    if (EditRefusal full = AddingArchiverEntryRefusal(state); Refused(full)) {
        return full;
    }
    const auto added = static_cast<std::size_t>(ExtensionCount(state));
    state.extension_table.slots[added] = extension;
    // Cleared because a deleted entry's commands may still stand in this slot.
    state.archiver_entries[added] = {};
    ++state.extension_table.last_index;
    return {};
}

EditRefusal ChangeArchiverEntry(InstallationState& state, const ExtensionSlot& extension,
                                const ArchiverEntry& entry) {
    if (EditRefusal missing = MissingExtensionRefusal(state, extension); Refused(missing)) {
        return missing;
    }
    const int index = FindArchiverExtension(state, extension);
    state.archiver_entries[static_cast<std::size_t>(index)] = BoundedArchiverEntry(entry);
    return {};
}

EditRefusal DeleteArchiverEntry(InstallationState& state, const ExtensionSlot& extension) {
    if (EditRefusal last = DeletingArchiverEntryRefusal(state); Refused(last)) {
        return last;
    }
    if (EditRefusal missing = MissingExtensionRefusal(state, extension); Refused(missing)) {
        return missing;
    }
    // The index is looked up before the table shrinks, since a match in the last slot would no
    // longer be found afterwards.
    const int deleted = FindArchiverExtension(state, extension);
    ExtensionTable& table = state.extension_table;
    // Lowered first so that reading at + 1 ends at the old last slot. With last_index 4 and slot 1
    // deleted, it becomes 3 and slots 2 to 4 move to 1 to 3; slot 4 keeps its old content but no
    // longer counts.
    --table.last_index;
    for (int i = deleted; i <= table.last_index; ++i) {
        const auto at = static_cast<std::size_t>(i);
        state.archiver_entries[at] = state.archiver_entries[at + 1];
        table.slots[at] = table.slots[at + 1];
    }
    return {};
}

EditRefusal ReplaceArchiverTable(InstallationState& state,
                                 const std::vector<ArchiverTableRow>& rows) {
    if (rows.empty() || rows.size() > static_cast<std::size_t>(kMaximumExtensions)) {
        return {"The table holds 1 to 10 extensions"};
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        state.extension_table.slots[at] = rows[at].extension;
        state.archiver_entries[at] = BoundedArchiverEntry(rows[at].entry);
    }
    // Set from the number of rows, so ten rows give 9. Slots beyond the new end keep their content
    // and are ignored.
    state.extension_table.last_index = static_cast<int>(rows.size()) - 1;
    return {};
}

EditRefusal DataDirectoryRefusal(const std::string& directory) {
    // Measured with the last backslash because that is the form SetDataDirectory stores.
    std::string too_long = DataDirectoryTooLong(WithTrailingBackslash(directory));
    // An empty text means the directory fits and has no first letter to change.
    if (!too_long.empty()) {
        too_long[0] = UpperCaseLetter(too_long[0]);
    }
    return {too_long};
}

EditRefusal SetDataDirectory(InstallationState& state, const std::string& directory) {
    if (EditRefusal refusal = DataDirectoryRefusal(directory); Refused(refusal)) {
        return refusal;
    }
    // The old directory has to be saved before the next line overwrites it.
    state.previous_data_directory = state.data_directory;
    state.data_directory = WithTrailingBackslash(directory);
    return {};
}
