#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue_transcripts.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

int AttributeAt(const ScreenDumpLines& dump, int column, int row) {
    return std::stoi(dump.attributes.at(row - 1).substr(2 * (column - 1), 2), nullptr, 16);
}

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
    const std::string answers = "1\n\n  \n-1\n\n300\n\n\n2147483648\n200\n";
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

    FolderBytes expected = before;
    expected["MAIN.KEL"][3] = 1;
    expected["MAIN.KEL"][5] = 255;
    expected["MAIN.KEL"][7] = 44;
    expected["MAIN.KEL"][10] = 200;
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
    ASSERT_EQ(dump.text.size(), 25u);
    ASSERT_EQ(dump.attributes.size(), 25u);
    // Menu rows 4 to 13 and the typed letter on row 14 put the chart on rows 15 to 22.
    const std::string chart = ColourChartTranscript();
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE("chart row " + std::to_string(row));
        EXPECT_EQ(dump.text[14 + row], chart.substr(49 * row, 48));
        for (int column = 1; column <= 48; ++column) {
            EXPECT_EQ(AttributeAt(dump, column, 15 + row), 16 * row + (column - 1) / 3)
                << "column " << column;
        }
    }
    EXPECT_EQ(dump.text[22], "Enter the color of the normal text [30] :");
    EXPECT_EQ(AttributeAt(dump, 1, 23), 7);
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
    ASSERT_EQ(dump.attributes.size(), 25u);
    EXPECT_EQ(dump.text[12], "Make your choice");
    std::string light_grey_row;
    for (int column = 1; column <= 80; ++column) {
        light_grey_row += "07";
    }
    for (int row = 4; row <= 25; ++row) {
        EXPECT_EQ(dump.attributes[row - 1], light_grey_row) << "row " << row;
    }
}

}  // namespace
