/*
 * Runs the colour dialogue on typed input and checks what it leaves in MAIN.KEL, what the chart
 * looks like and which colours the text after it has. Each test sets up its own drive C and starts
 * the program through RunInKel, then compares either the files of C:\KEL or a screen dump. The
 * dump has a line of text and a line of hex attributes for each screen row. The two screen tests
 * let the input run out at the prompt they want to look at, which is why they expect status 255
 * and not 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/main_image.h"
#include "platform/screen/console.h"
#include "support/dialogue_transcripts.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

// Below the title the menu fills rows 4 to 13, its prompt last; the letter typed on
// row 14 puts the colour chart on the rows after it.
constexpr int kWindowTop = 4;
constexpr int kMenuPromptRow = 13;
constexpr int kFirstChartRow = kMenuPromptRow + 2;

// Screen rows and columns count from 1.
const std::string& TextOnRow(const ScreenDumpLines& dump, int row) {
    // Row 0 would turn into a huge index; at() then throws instead of reading outside the dump.
    return dump.text.at(static_cast<std::size_t>(row - 1));
}

const std::string& AttributesOnRow(const ScreenDumpLines& dump, int row) {
    return dump.attributes.at(static_cast<std::size_t>(row - 1));
}

// Two hex digits a cell.
int AttributeAt(const ScreenDumpLines& dump, int column, int row) {
    // Column 3 starts at digit 2 * (3 - 1) = 4, so its attribute is the digits 4 and 5; "1f" there
    // gives 31.
    const auto first_digit = static_cast<std::size_t>(2 * (column - 1));
    return std::stoi(AttributesOnRow(dump, row).substr(first_digit, 2), nullptr, 16);
}

// The caller must have made C:\WORK, the folder in which the program starts.
RunResult RunInKel(const TempDrive& drive, std::string_view typed,
                   const std::vector<std::string>& extra_arguments = {}) {
    return RunKelconf(drive, "C:\\WORK", typed,
                      {.path_variable = "C:\\KEL", .extra_arguments = extra_arguments});
}

TEST(ColourRun, SavesExactlyTheColoursThatWereAnswered) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    // Ten lines for eight questions, because two answers are refused and asked for again: the
    // blanks, followed by -1, and 2147483648, one more than a signed 32-bit number holds, followed
    // by 200. The empty lines keep the colour shown.
    const std::string answers = "1\n\n  \n-1\n\n300\n\n\n2147483648\n200\n";
    // Eight empty answers change nothing but make the dialogue show its current values, so the
    // transcript proves that the first visit's answers were taken before anything was saved.
    const std::string second_visit(8, '\n');

    const RunResult run = RunInKel(drive, "c\n" + answers + "C\n" + second_visit + "s\n");

    const std::string menu(kMenuTranscript);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + menu + "c\n" +
                                  ColourChartTranscript() +
                                  "Enter the color of the normal text [30] :1\n"
                                  "Enter the color of the selected text [112] :\n"
                                  "Enter the color of the commands on the second line [48] :  \n"
                                  "-1\n"
                                  "Enter the color of the selected commands on the second line "
                                  "[15] :\n"
                                  "Enter the color of the bright text [31] :300\n"
                                  "Enter the color of the window border [79] :\n"
                                  "Enter the color of the text in a window [47] :\n"
                                  "Enter the color of the selected text in a window [116] "
                                  ":2147483648\n"
                                  "200\n" +
                                  menu + "C\n" + ColourChartTranscript() +
                                  "Enter the color of the normal text [1] :\n"
                                  "Enter the color of the selected text [112] :\n"
                                  "Enter the color of the commands on the second line [255] :\n"
                                  "Enter the color of the selected commands on the second line "
                                  "[15] :\n"
                                  "Enter the color of the bright text [44] :\n"
                                  "Enter the color of the window border [79] :\n"
                                  "Enter the color of the text in a window [47] :\n"
                                  "Enter the color of the selected text in a window [200] :\n" +
                                  menu + "s\n");

    // Starts from the bytes before the run and changes only the four answered colours, so any
    // other altered byte or an extra file fails. A colour is stored in one byte: -1 becomes 255
    // and 300 becomes 300 - 256 = 44. The kept colours 1, 3, 5 and 6 are not touched.
    FolderBytes expected = before;
    std::vector<std::uint8_t>& main_image = expected["MAIN.KEL"];
    main_image[kColourTableOffset + 0] = 1;
    main_image[kColourTableOffset + 2] = 255;
    main_image[kColourTableOffset + 4] = 44;
    main_image[kColourTableOffset + 7] = 200;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), expected);
}

TEST(ColourRun, TheScreenShowsEveryChartNumberInItsOwnColours) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const std::filesystem::path dump_file = drive.Root('C') / "screen.dump";

    // The input ends at the first prompt, while the chart is on the screen.
    const RunResult run = RunInKel(drive, "c\n", {"--screen-dump", dump_file.string()});

    EXPECT_EQ(run.exit_status, 255);
    const ScreenDumpLines dump = ReadScreenDump(dump_file);
    // Checked first, so that the rows read below are known to exist.
    ASSERT_EQ(dump.text.size(), std::size_t{kScreenRows});
    ASSERT_EQ(dump.attributes.size(), std::size_t{kScreenRows});
    for (int row = 0; row < kChartRows; ++row) {
        SCOPED_TRACE("chart row " + std::to_string(row));
        EXPECT_EQ(TextOnRow(dump, kFirstChartRow + row), ColourChartRow(row));
        for (int column = 1; column <= kChartWidth; ++column) {
            // Each number takes three cells, all in the colour it names. In chart row 2, columns 7
            // to 9 give 16 * 2 + 6 / 3 = 34.
            EXPECT_EQ(AttributeAt(dump, column, kFirstChartRow + row), 16 * row + (column - 1) / 3)
                << "column " << column;
        }
    }
    const int prompt_row = kFirstChartRow + kChartRows;
    EXPECT_EQ(TextOnRow(dump, prompt_row), "Enter the color of the normal text [30] :");
    // The prompt right below the chart must not take over the colour of the last chart number.
    EXPECT_EQ(AttributeAt(dump, 1, prompt_row), kLightGreyOnBlack);
}

TEST(ColourRun, TextAfterTheDialogueIsInAttributeSeven) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const std::filesystem::path dump_file = drive.Root('C') / "screen.dump";

    // The input ends at the menu that follows the dialogue.
    const RunResult run =
        RunInKel(drive, "c\n" + std::string(8, '\n'), {"--screen-dump", dump_file.string()});

    EXPECT_EQ(run.exit_status, 255);
    const ScreenDumpLines dump = ReadScreenDump(dump_file);
    ASSERT_EQ(dump.attributes.size(), std::size_t{kScreenRows});
    // The menu prompt back on its usual row shows that the chart was cleared away and the menu
    // drawn from the top of the window again.
    EXPECT_EQ(TextOnRow(dump, kMenuPromptRow), "Make your choice");
    std::string light_grey_row;
    for (int column = 1; column <= kScreenColumns; ++column) {
        light_grey_row += "07";
    }
    // Whole rows are compared, blank cells included, so a chart colour left behind in an empty
    // part of the window is found too.
    for (int row = kWindowTop; row <= kScreenRows; ++row) {
        EXPECT_EQ(AttributesOnRow(dump, row), light_grey_row) << "row " << row;
    }
}

}  // namespace
