// The program on a real terminal: tmux runs it full screen, capture-pane reads the screen.
#include <gtest/gtest.h>

#include <string>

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
    const char* expected[] = {"",       "Colors",          "Archiving programs", "Display options",
                              "Editor", "Kel directory",   "Save and quit",      "Quit",
                              "",       "Make your choice"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ScreenLine(screen, 4 + i), expected[i]) << "row " << 4 + i;
    }
    session.Keys("q Enter");
    session.WaitFor("EXIT=0");
}

TEST(Terminal, BreakKeyLeavesTheCaretCVisibleAndEndsWith255) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    TmuxSession session(FullScreenProgramCommand(drive));
    session.WaitFor("Make your choice");

    session.Keys("C-c");

    const std::string screen = session.WaitFor("EXIT=255");
    EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

// Such a terminal gets the transcript: each line once below the last, the typed line
// shown once, by the terminal's own echo.
TEST(Terminal, ATerminalThatCannotAddressTheCursorGetsTheTranscript) {
    for (const char* term : {"dumb", "kelconf-unknown-terminal"}) {
        SCOPED_TRACE(term);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        TmuxSession session(ProgramCommandOnTerminal(drive, term));
        session.WaitFor("Make your choice");

        session.Keys("q Enter");

        const std::string screen = session.WaitFor("EXIT=0");
        const char* expected[] = {"",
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
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(ScreenLine(screen, 1 + i), expected[i]) << "row " << 1 + i << "\n" << screen;
        }
    }
}

}  // namespace
