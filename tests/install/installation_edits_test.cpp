/*
 * Checks the edits of an installation held in memory, with no disk behind it. DemoState builds a
 * state, an edit changes it and returns an EditRefusal whose empty message means accepted, and the
 * result is compared with expected values or with an untouched copy. The table edits must keep
 * slots and entries in step, while the setting edits must change their own bytes or fields and
 * leave the rest alone.
 */
#include "install/installation_edits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "support/record_printers.h"

namespace {

// The demo installation in memory, with the extensions given; entry i extracts with "Xi".
InstallationState DemoState(const std::vector<std::string>& extensions = {"ZIP", "ARJ"}) {
    // The state is put together by hand and not loaded. The previous data directory is left empty,
    // which stands for an installation that has not been moved.
    DemoOptions options;
    options.extensions = extensions;
    InstallationState state;
    state.launcher.bytes = MakeDemoLauncher(options);
    state.launcher.path_slot_position = kDemoPathSlotPosition;
    state.main_image.bytes = MakeDemoMainImage(options);
    state.main_image.settings_block = options.settings_block;
    // The table is read out of the image, so the image bytes have to be set before this line.
    state.extension_table = TakeExtensionTable(state.main_image);
    state.working_display_options = options.display_options;
    state.data_directory = options.data_directory;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // The number in each command is the entry's first position, so a later X1 at index 0 shows
        // that the entry moved down with its slot. At most ten extensions fit, as the index is not
        // checked.
        state.archiver_entries[i] = {"X" + std::to_string(i), "S" + std::to_string(i), ""};
    }
    return state;
}

// Copies the full slot size whatever the literal holds, so the literal needs at least three
// characters: with three, its NUL becomes the fourth byte. A shorter one would be read past its
// end.
ExtensionSlot Slot(const char* four_bytes) {
    ExtensionSlot slot{};
    std::copy_n(four_bytes, slot.size(), slot.begin());
    return slot;
}

// Lists the slots up to the last index, each with its fourth character, the blank. Slots past the
// last index hold no extension and are left out.
std::vector<std::string> Slots(const InstallationState& state) {
    std::vector<std::string> slots;
    for (int i = 0; i <= state.extension_table.last_index; ++i) {
        const ExtensionSlot& slot = state.extension_table.slots[static_cast<std::size_t>(i)];
        slots.emplace_back(slot.begin(), slot.end());
    }
    return slots;
}

// Covers the same range as Slots, so position i in both lists belongs to one extension.
std::vector<std::string> ExtractCommands(const InstallationState& state) {
    std::vector<std::string> commands;
    for (int i = 0; i <= state.extension_table.last_index; ++i) {
        commands.push_back(state.archiver_entries[static_cast<std::size_t>(i)].extract_command);
    }
    return commands;
}

// Has the two commands that adding requires and an empty third, which adding accepts.
const ArchiverEntry kNewEntry = {"C:\\TOOLS\\UNPACK.EXE x \x9D", "C:\\TOOLS\\PACK.EXE a \x9D", ""};

TEST(ExtensionFromText, StoresUpToThreeCharactersByTheTablesRule) {
    struct Case {
        const char* text;
        const char* slot;  // empty: refused
    };
    // Length is judged before the blanks are filled in: an empty text gives a slot of blanks,
    // while four blanks are refused as too long. The codes 7B, 7E and 80 become 5B, 5E and 60,
    // which are [, ^ and `. The underscore is 5F, below small a, and stays.
    const Case cases[] = {
        {"zip", "ZIP "}, {"Zi", "ZI  "},     {"", "    "},
        {"a b", "A B "}, {"{~\x80", "[^` "},  // every code from small a up loses 0x20
        {"1_@", "1_@ "}, {"zips", ""},       {"    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no case produces, so a refusal that still wrote to the slot would show.
        ExtensionSlot slot = Slot("OLD!");
        const EditRefusal refusal = ExtensionFromText(c.text, slot);
        if (std::string(c.slot).empty()) {
            EXPECT_EQ(refusal.message, "not a correct ext. Try again");
            EXPECT_EQ(slot, Slot("OLD!"));
        } else {
            EXPECT_FALSE(Refused(refusal));
            EXPECT_EQ(std::string(slot.begin(), slot.end()), c.slot);
        }
    }
}

// Each operation on the table keeps slot i paired with entry i; a refused one changes
// neither the table nor an entry.
TEST(ArchiverTableEdits, KeepSlotsAndEntriesPairedFromOneToTenExtensions) {
    enum class Edit { kAdd, kChange, kDelete };
    // The lists slots and extract_commands are compared only when the edit is accepted. A refused
    // case is compared with the state before it, which is why the eleventh extension can leave
    // both lists empty.
    struct Case {
        const char* name;
        std::vector<std::string> extensions;
        Edit edit;
        const char* extension;
        ArchiverEntry entry;
        const char* refusal;
        std::vector<std::string> slots;
        std::vector<std::string> extract_commands;
    };
    // Exactly the maximum, so the last index is 9 and one more must be refused.
    const std::vector<std::string> ten = {"ZIP", "ARJ", "LZH", "RAR", "TAR",
                                          "ARC", "ZOO", "PAK", "CAB", "GZ"};
    // An extension may stand in the table twice, and changing or deleting then takes the first
    // match. Deleting moves all later pairs down by one: without ZIP, the table ZIP, ARJ, LZH
    // becomes ARJ, LZH with X1 and X2. Adding refuses an empty extract or second command, while
    // changing accepts an entry with all three empty.
    const Case cases[] = {
        {"add at the end",
         {"ZIP", "ARJ"},
         Edit::kAdd,
         "RAR ",
         kNewEntry,
         "",
         {"ZIP ", "ARJ ", "RAR "},
         {"X0", "X1", kNewEntry.extract_command}},
        {"add a duplicate",
         {"ZIP", "ARJ"},
         Edit::kAdd,
         "ZIP ",
         kNewEntry,
         "",
         {"ZIP ", "ARJ ", "ZIP "},
         {"X0", "X1", kNewEntry.extract_command}},
        {"add an eleventh",
         ten,
         Edit::kAdd,
         "RAR ",
         kNewEntry,
         "Ten extensions are present, no more can be added",
         {},
         {}},
        {"add without extract",
         {"ZIP"},
         Edit::kAdd,
         "RAR ",
         {"", "S", "T"},
         "You must type something !",
         {"ZIP "},
         {"X0"}},
        {"add without second",
         {"ZIP"},
         Edit::kAdd,
         "RAR ",
         {"X", "", ""},
         "You must type something !",
         {"ZIP "},
         {"X0"}},
        {"change one",
         {"ZIP", "ARJ"},
         Edit::kChange,
         "ARJ ",
         kNewEntry,
         "",
         {"ZIP ", "ARJ "},
         {"X0", kNewEntry.extract_command}},
        {"change an entry to empty commands",
         {"ZIP", "ARJ"},
         Edit::kChange,
         "ZIP ",
         {},
         "",
         {"ZIP ", "ARJ "},
         {"", "X1"}},
        {"change the first of two",
         {"ZIP", "ARJ", "ZIP"},
         Edit::kChange,
         "ZIP ",
         kNewEntry,
         "",
         {"ZIP ", "ARJ ", "ZIP "},
         {kNewEntry.extract_command, "X1", "X2"}},
        {"change one not present",
         {"ZIP", "ARJ"},
         Edit::kChange,
         "RAR ",
         kNewEntry,
         "not present, try again",
         {"ZIP ", "ARJ "},
         {"X0", "X1"}},
        {"delete the first",
         {"ZIP", "ARJ", "LZH"},
         Edit::kDelete,
         "ZIP ",
         {},
         "",
         {"ARJ ", "LZH "},
         {"X1", "X2"}},
        {"delete the last",
         {"ZIP", "ARJ", "LZH"},
         Edit::kDelete,
         "LZH ",
         {},
         "",
         {"ZIP ", "ARJ "},
         {"X0", "X1"}},
        {"delete the first of two",
         {"ZIP", "ARJ", "ZIP"},
         Edit::kDelete,
         "ZIP ",
         {},
         "",
         {"ARJ ", "ZIP "},
         {"X1", "X2"}},
        {"delete the only one",
         {"ZIP"},
         Edit::kDelete,
         "ZIP ",
         {},
         "Only one extension is left, it cannot be deleted",
         {"ZIP "},
         {"X0"}},
        {"delete one not present",
         {"ZIP", "ARJ"},
         Edit::kDelete,
         "RAR ",
         {},
         "not present, try again",
         {"ZIP ", "ARJ "},
         {"X0", "X1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationState state = DemoState(c.extensions);
        // A full copy, so that later comparisons also cover the image bytes and the entries past
        // the last index.
        const InstallationState before = state;
        EditRefusal refusal;
        // Deleting takes the extension alone, so the entry given in the delete cases is not used.
        switch (c.edit) {
            case Edit::kAdd:
                refusal = AddArchiverEntry(state, Slot(c.extension), c.entry);
                break;
            case Edit::kChange:
                refusal = ChangeArchiverEntry(state, Slot(c.extension), c.entry);
                break;
            case Edit::kDelete:
                refusal = DeleteArchiverEntry(state, Slot(c.extension));
                break;
        }
        // An accepted edit has an empty message, so the same comparison serves both outcomes.
        EXPECT_EQ(refusal.message, c.refusal);
        if (Refused(refusal)) {
            EXPECT_EQ(Slots(state), Slots(before));
            // Compares the whole array and not just the entries in use, so a refused edit may not
            // write past the last index either.
            EXPECT_EQ(state.archiver_entries, before.archiver_entries);
        } else {
            EXPECT_EQ(Slots(state), c.slots);
            EXPECT_EQ(ExtractCommands(state), c.extract_commands);
        }
        // The table changes in the state alone: the image keeps it as it was read.
        EXPECT_EQ(state.main_image.bytes, before.main_image.bytes);
    }
}

// These questions need no commands, so a caller can refuse before it asks for them. They must
// agree with the edits: one extension can be added to but not deleted from, and ten the other way
// round.
TEST(ArchiverTableEdits, RefusalsAreKnownBeforeAnythingIsAsked) {
    InstallationState single = DemoState({"ZIP"});
    EXPECT_FALSE(Refused(AddingArchiverEntryRefusal(single)));
    EXPECT_EQ(DeletingArchiverEntryRefusal(single).message,
              "Only one extension is left, it cannot be deleted");
    EXPECT_EQ(MissingExtensionRefusal(single, Slot("ARJ ")).message, "not present, try again");
    EXPECT_FALSE(Refused(MissingExtensionRefusal(single, Slot("ZIP "))));
    EXPECT_EQ(FindArchiverExtension(single, Slot("ZIP ")), 0);
    EXPECT_EQ(FindArchiverExtension(single, Slot("ZIP")), -1);  // a NUL is no blank

    // Starts at 1 because ZIP is already there; nine additions bring the table to ten. The same
    // extension serves for all of them, as duplicates are allowed.
    for (int i = 1; i < kMaximumExtensions; ++i) {
        ASSERT_FALSE(Refused(AddArchiverEntry(single, Slot("ARJ "), kNewEntry)));
    }
    EXPECT_EQ(AddingArchiverEntryRefusal(single).message,
              "Ten extensions are present, no more can be added");
    EXPECT_FALSE(Refused(DeletingArchiverEntryRefusal(single)));
    // ARJ now stands at 1 to 9, and the search gives the first.
    EXPECT_EQ(FindArchiverExtension(single, Slot("ARJ ")), 1);
}

// A line of KEL.CFG keeps 127 characters when it is loaded, so a longer command in the state would
// differ from what comes back after a save. The third command has exactly 127 and must stay whole.
TEST(ArchiverTableEdits, AnAddedTemplateIsKeptTo127Characters) {
    InstallationState state = DemoState({"ZIP"});
    const ArchiverEntry long_entry = {std::string(200, 'E'), std::string(130, 'S'),
                                      std::string(127, 'T')};
    ASSERT_FALSE(Refused(AddArchiverEntry(state, Slot("RAR "), long_entry)));
    const ArchiverEntry expected = {std::string(127, 'E'), std::string(127, 'S'),
                                    std::string(127, 'T')};
    // ZIP keeps index 0, so the added entry is at 1.
    EXPECT_EQ(state.archiver_entries[1], expected);
}

// A change of several values begins an entry with its extension, then fills in its commands.
TEST(ArchiverTableEdits, ABegunEntryStandsAtTheEndWithEmptyCommandsUpToTen) {
    // Two extensions give last index 1, so the new entry takes index 2, where old commands are put
    // first. They must be cleared, or the new extension would start with the commands of another.
    InstallationState state = DemoState({"ZIP", "ARJ"});
    state.archiver_entries[2] = {"OLD", "OLD", "OLD"};  // past the table: no meaning
    ASSERT_FALSE(Refused(BeginArchiverEntry(state, Slot("RAR "))));
    EXPECT_EQ(Slots(state), (std::vector<std::string>{"ZIP ", "ARJ ", "RAR "}));
    EXPECT_EQ(state.archiver_entries[2], ArchiverEntry{});
    EXPECT_EQ(FindArchiverExtension(state, Slot("RAR ")), 2);

    // A full table refuses to begin an entry just as it refuses to add one.
    InstallationState ten =
        DemoState({"ZIP", "ARJ", "LZH", "RAR", "TAR", "ARC", "ZOO", "PAK", "CAB", "GZ"});
    const InstallationState before = ten;
    EXPECT_EQ(BeginArchiverEntry(ten, Slot("BZ2 ")).message,
              "Ten extensions are present, no more can be added");
    EXPECT_EQ(Slots(ten), Slots(before));
}

TEST(ArchiverTableEdits, AWholeTableReplacesTheOldOneWithOneToTenEntries) {
    // Each row carries the slot together with its entry, so replacing the table cannot part them.
    const ArchiverTableRow rar = {Slot("RAR "), kNewEntry};
    const ArchiverTableRow zip = {Slot("ZIP "), {"Z", "", ""}};  // as a short KEL.CFG leaves it
    InstallationState state = DemoState({"ZIP", "ARJ"});
    // Three rows replace two, so the last index has to grow with the table. Order and duplicates
    // are kept, and the empty second command of ZIP is accepted here though AddArchiverEntry would
    // refuse it.
    ASSERT_FALSE(Refused(ReplaceArchiverTable(state, {rar, zip, rar})));
    EXPECT_EQ(Slots(state), (std::vector<std::string>{"RAR ", "ZIP ", "RAR "}));
    EXPECT_EQ(ExtractCommands(state), (std::vector<std::string>{kNewEntry.extract_command, "Z",
                                                                kNewEntry.extract_command}));
    EXPECT_EQ(state.archiver_entries[1], zip.entry);

    // No rows and eleven rows, the counts just outside 1 to 10. The round brackets make eleven
    // copies of the row.
    const std::vector<ArchiverTableRow> refused[] = {{}, std::vector<ArchiverTableRow>(11, rar)};
    for (const std::vector<ArchiverTableRow>& rows : refused) {
        SCOPED_TRACE(rows.size());
        InstallationState kept = DemoState({"ZIP", "ARJ"});
        EXPECT_EQ(ReplaceArchiverTable(kept, rows).message, "The table holds 1 to 10 extensions");
        EXPECT_EQ(Slots(kept), (std::vector<std::string>{"ZIP ", "ARJ "}));
        EXPECT_EQ(ExtractCommands(kept), (std::vector<std::string>{"X0", "X1"}));
    }
}

TEST(SetDataDirectory, AddsTheBackslashMarksTheMoveAndRefusesNoRoomForTheName) {
    struct Case {
        std::string directory;
        std::string stored;  // empty: refused
    };
    // 3 + 67 + 1 = 71 characters. With the eight of MAIN.KEL after it, the path has 79.
    const std::string longest = "D:\\" + std::string(67, 'L') + "\\";  // 71 characters
    const Case cases[] = {
        {"D:\\NEW", "D:\\NEW\\"},
        {"d:\\new\\", "d:\\new\\"},
        {"C:\\KEL\\", "C:\\KEL\\"},  // the same directory still moves
        {"D:\\", "D:\\"},
        {longest, longest},
        {longest.substr(0, 70), longest},
        {longest + "X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        InstallationState state = DemoState();
        const EditRefusal refusal = SetDataDirectory(state, c.directory);
        if (c.stored.empty()) {
            EXPECT_EQ(refusal.message,
                      "The directory of KEL can have at most 71 characters, its last \\ included");
            // The check without a state must give the same message as the edit, so that a caller
            // can ask it first.
            EXPECT_EQ(DataDirectoryRefusal(c.directory).message, refusal.message);
            EXPECT_EQ(state.data_directory, "C:\\KEL\\");
            EXPECT_EQ(state.previous_data_directory, "");
        } else {
            EXPECT_FALSE(Refused(refusal));
            EXPECT_EQ(state.data_directory, c.stored);
            // The old directory is recorded even when the new one is the same, so a filled
            // previous directory means that a move was asked for, not that the path differs.
            EXPECT_EQ(state.previous_data_directory, "C:\\KEL\\");
        }
    }
}

// Each setting changes its own place and no other byte of the images.
TEST(SettingEdits, EachChangesItsOwnPlaceOnly) {
    const InstallationState before = DemoState();
    // Both images are built from the same options, so this position holds for all the states
    // below.
    const auto block = static_cast<std::size_t>(before.main_image.settings_block);

    InstallationState colours = DemoState();
    // Colour entry i is byte 3 + i of the main image, so entry 0 is byte 3 and entry 7 is byte 10.
    SetColour(colours, 0, 0x9F);
    SetColour(colours, 7, 200);
    // Byte 3 + 8 = 11 holds the last index of the extension table, so a write for entry 8 would
    // change the number of extensions.
    SetColour(colours, 8, 1);  // no such entry
    std::vector<std::uint8_t> expected = before.main_image.bytes;
    expected[3] = 0x9F;
    expected[10] = 200;
    EXPECT_EQ(colours.main_image.bytes, expected);
    // 200 does not fit in a signed byte, so this also shows that the attribute is read back as
    // unsigned.
    EXPECT_EQ(ColourAttribute(colours.main_image, 7), 200);

    InstallationState editor = DemoState();
    SetEditorCommand(editor, std::string(100, 'E'));
    // Starts again from the untouched image, since the editor state never had the colour changes.
    expected = before.main_image.bytes;
    // The editor slot begins at the block itself: 79 of the 100 characters are kept at offsets 0
    // to 78, and offset 79 takes the NUL.
    std::fill_n(expected.begin() + static_cast<long>(block), 79, 'E');
    expected[block + 79] = 0;
    EXPECT_EQ(editor.main_image.bytes, expected);
    // The shorter command goes over the 79 letters, so reading must stop at its new NUL and not
    // run on into the old text. Its last blank is part of the command and is kept.
    SetEditorCommand(editor, "C:\\TOOLS\\Q.COM ");
    EXPECT_EQ(EditorText(editor.main_image), "C:\\TOOLS\\Q.COM ");

    InstallationState display = DemoState();
    // The options are kept in the working copy, so neither image changes. 0xA5 is 0x25 with bit 7
    // set, and the edit must not clear that bit.
    SetDisplayOptions(display, 0xA5);
    EXPECT_EQ(display.working_display_options, 0xA5);  // bit 7 as given
    EXPECT_EQ(display.launcher.bytes, before.launcher.bytes);
    EXPECT_EQ(display.main_image.bytes, before.main_image.bytes);
}

}  // namespace
