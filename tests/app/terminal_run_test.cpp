// The program on a real terminal: tmux runs it full screen, capture-pane reads the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/installation_fixture.h"
#include "support/tmux_session.h"

namespace {

TEST(Terminal, DrawsTheTitleOnRowTwoAndTheMenuBelowIt) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    TmuxSession session(FullScreenProgramCommand(drive));

    const std::string screen = session.WaitFor("Make your choice");

    EXPECT_EQ(ScreenLine(screen, 1), "");
    EXPECT_EQ(ScreenLine(screen, 2), "KEL Orvane Configuration");
    EXPECT_EQ(ScreenLine(screen, 3), "");
    // Entry 0 belongs to row 4 and entry 9, the prompt, to row 13; rows count from 1.
    const char* expected[] = {"",       "Colors",          "Archiving programs", "Display options",
                              "Editor", "Kel directory",   "Save and quit",      "Quit",
                              "",       "Make your choice"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ScreenLine(screen, 4 + i), expected[i]) << "row " << 4 + i;
    }
    // Ending the program properly also checks that the keys reach it and that quitting gives
    // status 0.
    session.Keys("q Enter");
    session.WaitFor("EXIT=0");
}

TEST(Terminal, BreakKeyLeavesTheCaretCVisibleAndEndsWith255) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    // Taken before the program starts, to show at the end that breaking off leaves the
    // installation's bytes as they were.
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    TmuxSession session(FullScreenProgramCommand(drive));
    session.WaitFor("Make your choice");

    session.Keys("C-c");

    const std::string screen = session.WaitFor("EXIT=255");
    EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

// The usual terminal window: row 1, blank above the title, is left out.
TEST(Terminal, On80x24TheDialogueRunsOnRowsTwoTo25AndSaves) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    FolderBytes expected = ReadFolderBytes(drive, "C:\\KEL");
    // The answers below may change this one byte. The whole folder is compared with this map at
    // the end, so any other changed byte in any file fails the test.
    expected["KEL.COM"][144] = 0x56;  // not preserved, time, sort by time, two columns
    TmuxSession session(FullScreenProgramCommand(drive), {80, 24});

    std::string screen = session.WaitFor("Make your choice");
    // Each line stands one row higher than on a larger terminal: the title moves from row 2 to 1,
    // and Colors from row 5 to 4.
    EXPECT_EQ(ScreenLine(screen, 1), "KEL Orvane Configuration") << screen;
    EXPECT_EQ(ScreenLine(screen, 4), "Colors") << screen;

    session.Keys("d Enter");
    // The default in brackets tells this prompt from the main menu's, which begins with the same
    // words and may still be on the screen.
    session.WaitFor("Make your choice [2]");
    session.Keys("3 Enter");
    // The window has scrolled: the prompt is on the last row, the title still on top.
    screen = session.WaitFor("Enter 2 or 4 [4]");
    EXPECT_EQ(ScreenLine(screen, 1), "KEL Orvane Configuration") << screen;
    // Screen row 24 shows row 25 of the dialogue, by the same shift of one.
    EXPECT_EQ(ScreenLine(screen, 24), "Enter 2 or 4 [4]") << screen;
    const char* answers[][2] = {{"2 Enter", "hidden files displayed"},
                                {"n Enter", "enter t or a [a]"},
                                {"t Enter", "preserve the directory"},
                                {"N Enter", "Save and quit"}};
    // Each answer is typed only after the prompt before it has appeared, and each wait names a
    // piece of the next prompt, so the keys cannot run ahead of the dialogue. The last pair ends
    // at the main menu.
    for (const auto& [keys, next_prompt] : answers) {
        session.Keys(keys);
        session.WaitFor(next_prompt);
    }
    session.Keys("s Enter");
    session.WaitFor("EXIT=0");
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), expected);
}

// Two sizes below 80x24 are tried before the fitting one, and both must show the note with their
// own size in it.
TEST(Terminal, ATooSmallTerminalShowsTheNoteIgnoresKeysAndGoesOnOnceEnlarged) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    TmuxSession session(FullScreenProgramCommand(drive), {60, 20});

    std::string screen = session.WaitFor("Ctrl-C ends kelconf.");
    EXPECT_EQ(ScreenLine(screen, 2), "60x20. Enlarge it to go on. Keys typed while this note is");
    // If these keys were kept, they would answer the menu after the enlargement and the program
    // would quit; the check for "EXIT=" below would then fail.
    session.Keys("q Enter");
    // Still too small: whenever the program reads those keys, they are ignored.
    session.Resize({70, 22});
    // The new size in the note proves that the program has handled the change and is still
    // waiting.
    session.WaitFor("70x22.");

    session.Resize({80, 24});
    screen = session.WaitFor("Make your choice");
    EXPECT_EQ(ScreenLine(screen, 1), "KEL Orvane Configuration") << screen;
    EXPECT_EQ(screen.find("EXIT="), std::string::npos) << screen;
    // The same keys now work, so ignoring them lasted only as long as the note.
    session.Keys("q Enter");
    session.WaitFor("EXIT=0");
}

// Such a terminal gets the transcript: each line once below the last, the typed line
// shown once, by the terminal's own echo.
// An unknown type says so on standard error, above the transcript; a dumb one is known.
TEST(Terminal, ATerminalThatCannotAddressTheCursorGetsTheTranscript) {
    const struct {
        const char* term;
        const char* note;
    } cases[] = {
        {"dumb", nullptr},
        {"xterm-foo", "kelconf: the terminal type 'xterm-foo' is unknown; using the line mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        TmuxSession session(ProgramCommandOnTerminal(drive, c.term));
        session.WaitFor("Make your choice");

        session.Keys("q Enter");

        const std::string screen = session.WaitFor("EXIT=0");
        // The typed q has a line of its own because the prompt ends with a line break here. A
        // second echo by the program would push EXIT=0 one row down and fail the comparison.
        std::vector<std::string> expected = {"",
                                             "KEL Orvane Configuration",
                                             "",
                                             "Colors",
                                             "Archiving programs",
                                             "Display options",
                                             "Editor",
                                             "Kel directory",
                                             "Save and quit",
                                             "Quit",
                                             "",
                                             "Make your choice",
                                             "q",
                                             "EXIT=0"};
        if (c.note != nullptr) {
            // The note takes row 1 and moves everything else down by one, so the title is expected
            // on row 3 instead of row 2.
            expected.insert(expected.begin(), c.note);
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            // The row number and the whole screen go into the failure text, since one line too
            // many shifts all the rows after it.
            EXPECT_EQ(ScreenLine(screen, row), expected[i]) << "row " << row << "\n" << screen;
        }
    }
}

}  // namespace
