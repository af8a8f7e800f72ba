/*
 * Feeds typed lines to the dialogue that lists, adds, changes and deletes archiver extensions, and
 * checks both what it prints and what it leaves in memory. DemoState builds an InstallationState,
 * Run passes it by reference through ArchiverTableDialogue and returns the transcript, and
 * ListedSlots and StoredImage show the resulting table as a list and as image bytes. Slots and
 * archiver entries go by the same index, so tests that add or delete look at both. A state that is
 * run twice carries the changes of the first run into the second.
 */
#include "dialogs/archiver_table_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_installation.h"
#include "install/main_image.h"
#include "platform/screen/program_end.h"
#include "support/record_printers.h"
#include "support/temp_drive.h"
#include "support/typed_console.h"

namespace {

// In a stored command 0x9D stands for the typed word filename, 0x9E for topath and 0x9F for file.
// The empty third command is what marks file-list mode.
const ArchiverEntry kFileListEntry = {"C:\\TOOLS\\UNPACK.EXE x \x9D \x9E",
                                      "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT", ""};
const ArchiverEntry kAddingEntry = {"C:\\TOOLS\\UNPACK.EXE x \x9D \x9E",
                                    "C:\\TOOLS\\PACK.EXE a \x9D \x9F",
                                    "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F"};

// The demo installation in memory: the first extension in file-list mode, the others not.
InstallationState DemoState(const std::vector<std::string>& extensions) {
    DemoOptions options;
    options.extensions = extensions;
    InstallationState state;
    state.main_image.bytes = MakeDemoMainImage(options);
    state.main_image.settings_block = options.settings_block;
    // Reads the table back from the image bytes, so slots and last index come from the image
    // itself and not from the list of names passed in.
    state.extension_table = TakeExtensionTable(state.main_image);
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        state.archiver_entries[i] = i == 0 ? kFileListEntry : kAddingEntry;
    }
    return state;
}

// With four-byte slots, index 2 begins 8 bytes after the start of the table.
std::size_t SlotOffset(std::size_t index) {
    return kExtensionTableOffset + kExtensionSlotSize * index;
}

std::vector<std::string> ListedSlots(const InstallationState& state) {
    std::vector<std::string> slots;
    // The last index is inclusive: ZIP and ARJ give last_index 1 and two slots. The padding blanks
    // stay in the strings, so ZIP is listed as "ZIP ".
    for (int i = 0; i <= state.extension_table.last_index; ++i) {
        const ExtensionSlot& slot = state.extension_table.slots[static_cast<std::size_t>(i)];
        slots.emplace_back(slot.begin(), slot.end());
    }
    return slots;
}

// The main image as saving writes it, with the table stored into it.
std::vector<std::uint8_t> StoredImage(const InstallationState& state) {
    // Stores into a copy, so the state can go on being used and be stored again for a comparison.
    MainImage stored = state.main_image;
    StoreExtensionTable(stored, state.extension_table);
    return stored.bytes;
}

// Builds the text of one menu display up to its prompt, without a line break at the end, as the
// echoed answer follows on the same line. A notice goes between the choices and the prompt.
std::string Menu(const std::vector<std::string>& slots, const std::string& notice = "") {
    std::string text = "\nCurrent extensions are:\n";
    for (const std::string& slot : slots) {
        text += slot + "\n";
    }
    text += "\nAdd an extension\nChange an extension\nDelete an extension\nMain menu\n\n";
    if (!notice.empty()) {
        text += notice + "\n";
    }
    return text + "Make your choice ";
}

// The search resumes one character after the last match, so overlapping matches count too.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// C:\WORK is current and PATH names C:\TOOLS, which holds UNPACK.EXE and PACK.EXE.
class ArchiverTableDialogueTest : public ::testing::Test {
  protected:
    ArchiverTableDialogueTest() {
        drive_.MakeFolder("C:\\WORK");
        WriteDemoTools(drive_.Host("C:\\TOOLS"));
        ChangeDirectory(drive_.view(), "C:\\WORK");
        // Lets a bare "unpack" be found and stored as C:\TOOLS\UNPACK.EXE; the current folder,
        // C:\WORK, is left empty.
        drive_.view().path_variable = "C:\\TOOLS";
    }

    // The lines must lead the dialogue out with m. When they run out at a prompt, ProgramEnd is
    // thrown and passes through here to the test.
    std::string Run(InstallationState& state, const std::string& lines) {
        TypedConsole typed(lines);
        ArchiverTableDialogue(typed.console, drive_.view(), state);
        return typed.Transcript();
    }

    TempDrive drive_;
};

TEST_F(ArchiverTableDialogueTest, AddsAnExtensionWithItsCommands) {
    InstallationState state = DemoState({"ZIP", "ARJ"});
    // Two answers are refused on the way: "abcd" is too long for an extension, and the first
    // extract command is empty. The later empty line accepts the [n] for the file list, which is
    // why two more commands are asked for.
    const std::string transcript = Run(state,
                                       "a\nabcd\nrar\n\nunpack x filename topath\n\n"
                                       "pack a filename file\npack a -r filename file\nm\n");
    // The literal starts with the line break that the menu prints first. The listed extensions end
    // with their padding blank, so an editor that strips blanks at line ends breaks this
    // comparison.
    EXPECT_EQ(transcript, R"(
Current extensions are:
ZIP 
ARJ 

Add an extension
Change an extension
Delete an extension
Main menu

Make your choice a
Give the extension you want to add
abcd
not a correct ext. Try again
rar

In the following where you must type a program name it means:
The full path and the extension are required, unless your
program is in your PATH,
for the name of the RAR -file you must type: filename,
for the name of the filelist type: C:\MAINKEL.DAT
for the name of the file or directory to add type: file and
for the path to where the files must be extracted type: topath

Enter program +arguments for extracting files

You must type something !
unpack x filename topath
Is it possible to make a file with the program names in it
that you want to archive? (y/n) [n]

Enter program +arguments for adding files to the archive
pack a filename file
Enter program +arguments for adding directory's (incl. the
name of that direcory and preferably recursive)
pack a -r filename file

Current extensions are:
ZIP 
ARJ 
RAR 

Add an extension
Change an extension
Delete an extension
Main menu

Make your choice m
)");
    EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ZIP ", "ARJ ", "RAR "}));
    // The typed words have become the marker bytes and the program names full paths, exactly as in
    // the entry written out at the top.
    EXPECT_EQ(state.archiver_entries[2], kAddingEntry);
}

TEST_F(ArchiverTableDialogueTest, ChangingWithEveryAnswerEmptyKeepsTheEntry) {
    InstallationState state = DemoState({"ZIP", "ARJ"});
    // The four empty answers after "arj" are for the extract command, the y/n question, the
    // add-file and the add-directory command. In file-list mode, as for zip below, there are only
    // three, since one command replaces the last two.
    const std::string transcript = Run(state, "c\narj\n\n\n\n\nm\n");
    EXPECT_EQ(transcript, Menu({"ZIP ", "ARJ "}) + R"(c
Give the extension you want to change
arj

Current settings are:

EXTRACT: C:\TOOLS\UNPACK.EXE x filename topath
FILELIST NOT POSSIBLE
ADD FILE: C:\TOOLS\PACK.EXE a filename file
ADD DIRECTORY: C:\TOOLS\PACK.EXE a -r filename file
If you don't want to change a line just type <enter>

In the following where you must type a program name it means:
The full path and the extension are required, unless your
program is in your PATH,
for the name of the ARJ -file you must type: filename,
for the name of the filelist type: C:\MAINKEL.DAT
for the name of the file or directory to add type: file and
for the path to where the files must be extracted type: topath

Enter program +arguments for extracting files

Is it possible to make a file with the program names in it
that you want to archive? (y/n) [n]

Enter program +arguments for adding files to the archive

Enter program +arguments for adding directory's (incl. the
name of that direcory and preferably recursive)

)" + Menu({"ZIP ", "ARJ "}) + "m\n");
    EXPECT_EQ(state.archiver_entries[1], kAddingEntry);

    const std::string file_list_transcript = Run(state, "c\nzip\n\n\n\nm\n");
    EXPECT_NE(
        file_list_transcript.find("\nEXTRACT: C:\\TOOLS\\UNPACK.EXE x filename topath\n"
                                  "FILELIST POSSIBLE\n"
                                  "FILELIST: C:\\TOOLS\\PACK.EXE a filename @C:\\MAINKEL.DAT\n"
                                  "If you don't"),
        std::string::npos)
        << file_list_transcript;
    // The default of the question follows the entry's present mode: [y] here and [n] for ARJ
    // above. That is what lets an empty answer keep the mode.
    EXPECT_NE(file_list_transcript.find("(y/n) [y]\n\nEnter program +arguments to process these"),
              std::string::npos);
    EXPECT_EQ(state.archiver_entries[0], kFileListEntry);
}

// The mode is not stored apart from the commands: an entry is in file-list mode when its third
// command is empty. This explains the case where the answer is n but the add-directory command
// stays empty, and the entry comes out unchanged.
TEST_F(ArchiverTableDialogueTest, ChangesAnEntryIntoAndOutOfFileListMode) {
    struct Case {
        const char* name;
        // In the first case "arj" picks the entry, the empty line keeps its extract command, y
        // chooses file-list mode and the last empty line keeps the second command; only the third
        // is emptied.
        std::string typed;
        ArchiverEntry zip_entry;  // index 0, which starts in file-list mode
        ArchiverEntry arj_entry;  // index 1, which does not
    };
    const Case cases[] = {
        {"y empties the third command even with the second kept",
         "c\narj\n\ny\n\nm\n",
         kFileListEntry,
         {kAddingEntry.extract_command, kAddingEntry.second_command, ""}},
        {"a word counts by its first letter; x and a leading blank are asked again",
         "c\narj\n\nx\n y\nyes\n\nm\n",
         kFileListEntry,
         {kAddingEntry.extract_command, kAddingEntry.second_command, ""}},
        {"n with both commands typed leaves file-list mode",
         "c\nzip\n\nN\npack a filename file\npack a -r filename file\nm\n", kAddingEntry,
         kAddingEntry},
        {"n with an empty add-directory answer stays in file-list mode", "c\nzip\n\nno\n\n\nm\n",
         kFileListEntry, kAddingEntry},
        {"a new file-list command replaces the old one",
         "c\nzip\nunpack e filename\n\npack @\nm\n",
         {"C:\\TOOLS\\UNPACK.EXE e \x9D", "C:\\TOOLS\\PACK.EXE @", ""},
         kAddingEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationState state = DemoState({"ZIP", "ARJ"});
        const std::string transcript = Run(state, c.typed);
        EXPECT_EQ(state.archiver_entries[0], c.zip_entry);
        EXPECT_EQ(state.archiver_entries[1], c.arj_entry);
        // A refused answer such as "x" is read again without printing the question a second time.
        EXPECT_EQ(CountOf(transcript, "that you want to archive?"), 1u);
        EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ZIP ", "ARJ "}));
    }
}

TEST_F(ArchiverTableDialogueTest, DeletesAnExtensionAndMovesTheLaterOnesDown) {
    struct Case {
        const char* typed;
        std::vector<std::string> slots;
        // The commands are labelled by their original index, so they show which entry moved:
        // deleting ARJ leaves X0 and X2, with X2 now at index 1.
        std::vector<std::string> extract_commands;
    };
    const Case cases[] = {
        {"d\narj\nm\n", {"ZIP ", "LZH "}, {"X0", "X2"}},
        {"d\nlzh\nm\n", {"ZIP ", "ARJ "}, {"X0", "X1"}},
        {"d\nZip\nm\n", {"ARJ ", "LZH "}, {"X1", "X2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InstallationState state = DemoState({"ZIP", "ARJ", "LZH"});
        for (std::size_t i = 0; i < 3; ++i) {
            // Gives each entry a command of its own; otherwise ARJ and LZH would hold equal
            // entries and a wrong move would not be noticed.
            state.archiver_entries[i].extract_command = "X" + std::to_string(i);
        }
        const std::vector<std::uint8_t> before = StoredImage(state);
        Run(state, c.typed);

        EXPECT_EQ(ListedSlots(state), c.slots);
        for (std::size_t i = 0; i < c.extract_commands.size(); ++i) {
            EXPECT_EQ(state.archiver_entries[i].extract_command, c.extract_commands[i]);
        }
        // Only the last index and the slots in use are stored.
        std::vector<std::uint8_t> expected = before;
        // Three extensions have last index 2, and two have 1.
        expected[kLastIndexOffset] = 1;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            // The slot behind the last one in use keeps its old bytes. After ARJ is deleted the
            // image holds ZIP, LZH and once more LZH, the third being the untouched old slot.
            std::copy(c.slots[i].begin(), c.slots[i].end(), expected.data() + SlotOffset(i));
        }
        EXPECT_EQ(StoredImage(state), expected);
    }
}

// "xyz" has a valid form but is not in the table, while "rar1" is refused for its four characters,
// so the two messages differ. In both cases only the message is printed and the next line is taken
// as a new extension, without the question or the menu.
TEST_F(ArchiverTableDialogueTest, AsksAgainForAnExtensionThatIsNotPresent) {
    InstallationState state = DemoState({"ZIP", "ARJ"});
    const std::string transcript = Run(state, "D\nxyz\nrar1\narj\nm\n");
    EXPECT_EQ(transcript, Menu({"ZIP ", "ARJ "}) + R"(D
Give the extension you want to delete
xyz
not present, try again
rar1
not a correct ext. Try again
arj
)" + Menu({"ZIP "}) + "m\n");
}

// The second ZIP goes to index 2. Changing and deleting by name both take the lowest index that
// matches, so the change reaches entry 0 and the added entry stays as typed.
TEST_F(ArchiverTableDialogueTest, ADuplicateExtensionIsAddedAndTheFirstIsFoundFirst) {
    InstallationState state = DemoState({"ZIP", "ARJ"});
    Run(state,
        "a\nzip\nunpack e filename topath\ny\npack a filename @C:\\MAINKEL.DAT\n"
        "c\nzip\nunpack t filename\n\n\n"
        "m\n");
    EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ZIP ", "ARJ ", "ZIP "}));
    const ArchiverEntry added = {"C:\\TOOLS\\UNPACK.EXE e \x9D \x9E",
                                 "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT", ""};
    EXPECT_EQ(state.archiver_entries[0].extract_command, "C:\\TOOLS\\UNPACK.EXE t \x9D");
    EXPECT_EQ(state.archiver_entries[2], added);

    // Continues with the state from above: the first ZIP goes, ARJ moves from index 1 to 0 and the
    // added ZIP from 2 to 1, each with its commands.
    Run(state, "d\nzip\nm\n");
    EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ARJ ", "ZIP "}));
    EXPECT_EQ(state.archiver_entries[0], kAddingEntry);
    EXPECT_EQ(state.archiver_entries[1], added);
}

TEST_F(ArchiverTableDialogueTest, OnlyTheFirstCharacterOfAMenuAnswerCounts) {
    InstallationState state = DemoState({"ZIP", "ARJ"});
    const std::vector<std::uint8_t> before = StoredImage(state);
    const std::string menu = Menu({"ZIP ", "ARJ "});
    // An empty line, x and 1 are no choices, and each one only brings up the whole menu again,
    // without a message. "main" counts as M.
    EXPECT_EQ(Run(state, "\nx\n1\nmain\n"),
              menu + "\n" + menu + "x\n" + menu + "1\n" + menu + "main\n");
    EXPECT_EQ(StoredImage(state), before);

    // "Add" works like a, and "MAIN" shows that capitals are accepted as well.
    Run(state, "Add\ntar\nunpack x\n\npack a\npack a -r\nMAIN\n");
    EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ZIP ", "ARJ ", "TAR "}));
}

// The limits are checked as soon as the choice is made: no extension is asked for, and the next
// line, m, already answers the new menu. The notice belongs to that one display.
TEST_F(ArchiverTableDialogueTest, KeepsBetweenOneAndTenExtensions) {
    const std::vector<std::string> ten = {"ZIP", "ARJ", "LZH", "RAR", "TAR",
                                          "ARC", "ZOO", "PAK", "CAB", "GZ"};
    InstallationState full = DemoState(ten);
    const std::vector<std::uint8_t> full_image = StoredImage(full);
    const std::vector<std::string> ten_slots = ListedSlots(full);
    EXPECT_EQ(Run(full, "a\nm\n"),
              Menu(ten_slots) + "a\n" +
                  Menu(ten_slots, "Ten extensions are present, no more can be added") + "m\n");
    EXPECT_EQ(StoredImage(full), full_image);
    // The tenth entry, at index 9, is the last one the table can hold and must survive the refused
    // addition.
    EXPECT_EQ(full.archiver_entries[9], kAddingEntry);

    InstallationState single = DemoState({"ZIP"});
    const std::vector<std::uint8_t> single_image = StoredImage(single);
    EXPECT_EQ(Run(single, "d\nm\n"),
              Menu({"ZIP "}) + "d\n" +
                  Menu({"ZIP "}, "Only one extension is left, it cannot be deleted") + "m\n");
    EXPECT_EQ(StoredImage(single), single_image);
    EXPECT_EQ(single.archiver_entries[0], kFileListEntry);
}

// On the full screen the menu clears its window at once, so the refusal must stand
// below the cleared menu while the next answer is awaited.
TEST_F(ArchiverTableDialogueTest, TheRefusalStaysOnTheScreenUntilTheNextAnswer) {
    // The typed lines stop after the refusal on purpose, so that the console can be looked at
    // while the second menu is waiting.
    InstallationState state = DemoState({"ZIP"});
    TypedConsole typed("d\n");
    // The window starts at row 4. The menu begins with an empty line, so its heading is expected
    // on row 5.
    SetWindow(typed.console, 1, 4, kScreenColumns, kScreenRows);
    try {
        ArchiverTableDialogue(typed.console, drive_.view(), state);
        // Returning normally would mean that the dialogue ended without the choice M, and the
        // screen checks would then say nothing.
        ADD_FAILURE() << "the dialogue returned without M";
    } catch (const ProgramEnd&) {
        // the typed lines ran out while the menu waited for its answer
    }
    const int row = typed.console.cursor_row;
    // The cursor waits behind the prompt, so the notice must be one row above it. The numbers 48,
    // 17 and 23 in these checks are the lengths of the expected texts and must change with them.
    EXPECT_EQ(ScreenRowText(typed.console, row - 1).substr(0, 48),
              "Only one extension is left, it cannot be deleted");
    EXPECT_EQ(ScreenRowText(typed.console, row).substr(0, 17), "Make your choice ");
    EXPECT_EQ(ScreenRowText(typed.console, 5).substr(0, 23), "Current extensions are:");
}

// Letters are put into capitals by taking 0x20 from their code, and the slot is filled up with
// blanks. This reaches beyond letters: "{" is 0x7B and becomes 0x5B, "[", and 0x82 becomes 0x62,
// "b". The digit and the full stop stay as they are. An empty answer is accepted and stored as
// four blanks.
TEST_F(ArchiverTableDialogueTest, StoresAnExtensionAsFourBytesThatTheSameAnswerFindsAgain) {
    struct Case {
        const char* typed;
        const char* slot;
    };
    const Case cases[] = {
        {"rar", "RAR "}, {"z", "Z   "},  {"", "    "},
        {"a{1", "A[1 "}, {"é.", "b.  "},  // code page 437 0x82 loses 0x20 as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InstallationState state = DemoState({"ZIP", "ARJ"});
        const std::string answer = c.typed;
        // Adds the extension and then changes it with the same answer, so the lookup has to
        // convert what is typed in the same way as the storing did.
        const std::string transcript =
            Run(state, "a\n" + answer + "\nunpack x\n\npack a\npack a -r\nc\n" + answer +
                           "\nunpack y\n\n\n\nm\n");
        EXPECT_EQ(ListedSlots(state), (std::vector<std::string>{"ZIP ", "ARJ ", c.slot}));
        // The "y" comes from the change, which proves that the answer led to the new slot at index
        // 2 and to no other.
        EXPECT_EQ(state.archiver_entries[2].extract_command, "C:\\TOOLS\\UNPACK.EXE y");
        EXPECT_EQ(CountOf(transcript, "not present"), 0u);
    }
}

}  // namespace
