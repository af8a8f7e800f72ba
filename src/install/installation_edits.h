#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/archiver_entries.h"
#include "install/installation_state.h"
#include "install/main_image.h"

// Every change that a dialogue makes to the installation, as operations on the state in
// memory, given values already read and checked as the dialogue reads them (a program
// found, keywords turned into codes, a directory that could be entered). None touches a
// console or a file. An operation that can be refused changes nothing then, and gives the
// dialogue's own words for why.

struct EditRefusal {
    std::string message;  // empty: nothing was refused
};

inline bool Refused(const EditRefusal& refusal) {
    return !refusal.message.empty();
}

// Entry 0 to 7 of the colour table, in the order of kColourEntryNames; the whole byte is
// kept, blink bit included.
void SetColour(InstallationState& state, std::size_t entry, std::uint8_t attribute);

// Kept to 79 characters.
void SetEditorCommand(InstallationState& state, const std::string& editor_command);

// The whole byte, as saving stores it into KEL.COM; bit 7 included.
void SetDisplayOptions(InstallationState& state, std::uint8_t display_options);

// The extension as the table keeps it: at most three characters, padded with blanks, each
// code from small a up less 0x20, then a blank. A longer text is refused.
EditRefusal ExtensionFromText(std::string_view text, ExtensionSlot& extension);

// The first slot of the table that holds the extension, or -1; and the refusal that
// changing or deleting an extension not in the table meets.
int FindArchiverExtension(const InstallationState& state, const ExtensionSlot& extension);
EditRefusal MissingExtensionRefusal(const InstallationState& state, const ExtensionSlot& extension);

// The table holds 1 to 10 extensions, each paired with the archiver entry of its index.
// What adding or deleting would meet now, so that a dialogue can refuse before it asks.
EditRefusal AddingArchiverEntryRefusal(const InstallationState& state);
EditRefusal DeletingArchiverEntryRefusal(const InstallationState& state);

// Puts the extension and its entry at the end of the table; an extension already present
// is added once more. A new entry needs its extract and second commands.
[[nodiscard]] EditRefusal AddArchiverEntry(InstallationState& state, const ExtensionSlot& extension,
                                           const ArchiverEntry& entry);
// Puts the extension at the end of the table with an entry of empty commands, for a change
// whose commands come one by one: the caller sees to it that the entry has its extract and
// second commands before the installation is saved.
[[nodiscard]] EditRefusal BeginArchiverEntry(InstallationState& state,
                                             const ExtensionSlot& extension);
// Replaces the entry of the first slot that holds the extension; the slot stays.
[[nodiscard]] EditRefusal ChangeArchiverEntry(InstallationState& state,
                                              const ExtensionSlot& extension,
                                              const ArchiverEntry& entry);
// Takes out the first slot that holds the extension with its entry; the later ones move
// down by one, in their order.
[[nodiscard]] EditRefusal DeleteArchiverEntry(InstallationState& state,
                                              const ExtensionSlot& extension);

// One extension of a whole table, with its entry.
struct ArchiverTableRow {
    ExtensionSlot extension{};
    ArchiverEntry entry;
};
// Replaces the whole table, in the order of the rows: 1 to 10 extensions. The entries are taken
// as they are, so that one loaded with empty commands can stay.
[[nodiscard]] EditRefusal ReplaceArchiverTable(InstallationState& state,
                                               const std::vector<ArchiverTableRow>& rows);

// What setting this data directory would meet: its last "\" included, it must leave room
// for "MAIN.KEL" in KEL.COM's path slot.
EditRefusal DataDirectoryRefusal(const std::string& directory);
// The directory with a last "\" added where it has none. Marks the installation to move
// on saving, also when the directory stays the same.
[[nodiscard]] EditRefusal SetDataDirectory(InstallationState& state, const std::string& directory);
