// kelconf.exe on the Win32 console: wine runs it in a real terminal under tmux, which it
// draws the console on; capture-pane reads the screen with its colours.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "install/main_image.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/tmux_session.h"

namespace {

constexpr int kChartRows = 8;
constexpr int kChartColumns = 16;
constexpr int kFieldWidth = 3;
constexpr int kFirstChartRow = 15;  // below the menu's prompt and the letter typed on row 14
constexpr int kDefaultColour = -1;
constexpr int kGrey = 7;

// A terminal colour: 0 to 15 in the terminal's order (1 red, 4 blue), or its default.
struct CellColours {
    int foreground = kDefaultColour;
    int background = kDefaultColour;
    bool operator==(const CellColours&) const = default;
};

// DOS colours go blue, green, red from bit 0; terminal colours red, green, blue. The
// console's grey on black is the terminal's default.
int TerminalColourOf(int dos_colour, bool background) {
    if ((dos_colour == kGrey && !background) || (dos_colour == 0 && background)) {
        return kDefaultColour;
    }
    const int swapped = ((dos_colour & 1) << 2) | (dos_colour & 2) | ((dos_colour & 4) >> 2);
    return swapped | (dos_colour & 8);
}

void TakeSgr(const std::string& parameters, CellColours& colours) {
    std::istringstream in(parameters);
    std::string field;
    bool any = false;
    while (std::getline(in, field, ';')) {
        any = true;
        const int code = field.empty() ? 0 : std::stoi(field);
        if (code == 0) {
            colours = {};
        } else if (code >= 30 && code <= 37) {
            colours.foreground = code - 30;
        } else if (code == 39) {
            colours.foreground = kDefaultColour;
        } else if (code >= 40 && code <= 47) {
            colours.background = code - 40;
        } else if (code == 49) {
            colours.background = kDefaultColour;
        } else if (code >= 90 && code <= 97) {
            colours.foreground = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            colours.background = code - 100 + 8;
        }
    }
    if (!any) {
        colours = {};
    }
}

// The colours of every character of a screen captured with its escape sequences, row by
// row; the colours in force run on from one row into the next.
std::vector<std::vector<CellColours>> ColoursOfScreen(const std::string& screen) {
    std::vector<std::vector<CellColours>> rows(1);
    CellColours colours;
    for (std::size_t at = 0; at < screen.size(); ++at) {
        if (screen[at] == '\x1b' && at + 1 < screen.size() && screen[at + 1] == '[') {
            const std::size_t end = screen.find_first_of("ABCDEFGHJKSTfmhl", at + 2);
            if (end == std::string::npos) {
                break;
            }
            if (screen[end] == 'm') {
                TakeSgr(screen.substr(at + 2, end - at - 2), colours);
            }
            at = end;
        } else if (screen[at] == '\n') {
            rows.emplace_back();
        } else if ((static_cast<unsigned char>(screen[at]) & 0xC0) != 0x80) {
            rows.back().push_back(colours);  // one cell for each UTF-8 character
        }
    }
    return rows;
}

// Waits for the text without failing: a wine that cannot draw here never shows it.
bool Shows(TmuxSession& session, const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (session.Screen().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(Win32Console, DrawsTheMenuAndTheColourChartInTheirColoursAndSaves) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    FolderBytes expected = ReadFolderBytes(drive, "C:\\KEL");
    expected["MAIN.KEL"][kColourTableOffset] = 1;
    const std::string command = "cd " + ShellQuoted(drive.Host("C:\\KEL").string()) +
                                " && TERM=xterm-256color " + std::string(KELCONF_PROGRAM) +
                                " --drive " + ShellQuoted("C=" + ProgramHostPath(drive.Root('C')));
    TmuxSession session(command);
    if (!Shows(session, "Make your choice", 30)) {
        GTEST_SKIP() << "wine draws no console in a tmux pane here:\n" << session.Screen();
    }

    std::string screen = session.Screen();
    EXPECT_EQ(ScreenLine(screen, 2), "KEL Orvane Configuration") << screen;
    EXPECT_EQ(ScreenLine(screen, 5), "Colors") << screen;
    EXPECT_EQ(ScreenLine(screen, 13), "Make your choice") << screen;

    session.Keys("c Enter");
    session.WaitFor("Enter the color of the normal text [30] :");
    const auto colours = ColoursOfScreen(session.Tmux("capture-pane -p -e -t main"));
    ASSERT_GE(colours.size(), std::size_t{kFirstChartRow + kChartRows});
    for (int row = 0; row < kChartRows; ++row) {
        const auto& cells = colours[static_cast<std::size_t>(kFirstChartRow - 1 + row)];
        ASSERT_GE(cells.size(), std::size_t{kChartColumns * kFieldWidth}) << "chart row " << row;
        for (int column = 0; column < kChartColumns; ++column) {
            SCOPED_TRACE("chart number " + std::to_string(kChartColumns * row + column));
            const CellColours cell = cells[static_cast<std::size_t>(kFieldWidth * column + 2)];
            EXPECT_EQ(cell.foreground, TerminalColourOf(column, false));
            // Wine's terminal output resets the background along with a grey foreground
            // and does not set it again, so the cells from the grey one on are not judged.
            if (column < kGrey) {
                EXPECT_EQ(cell.background, TerminalColourOf(row, true));
            }
        }
    }

    // The seven other colours stay; the menu takes the typed-ahead "s" and saves.
    session.Keys("1 Enter");
    session.WaitFor("Enter the color of the selected text [112] :");
    session.Keys("Enter Enter Enter Enter Enter Enter Enter s Enter");
    session.WaitFor("EXIT=0");
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), expected);
}

}  // namespace
