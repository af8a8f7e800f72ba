/*
 * Drives the display options dialogue through the whole program and checks the one byte of KEL.COM
 * that it changes. The tests write an installation to C:\KEL, start in an empty C:\WORK, type
 * their answers and a save, and read the launcher back. The dialogue works from the byte as
 * loaded, and s at the menu writes the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "install/launcher_image.h"
#include "support/dialogue_transcripts.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

// The launcher is found through PATH, so callers have to make C:\WORK first and leave it without
// installation files.
RunResult RunInKel(const TempDrive& drive, std::string_view typed) {
    return RunKelconf(drive, "C:\\WORK", typed,
                      {.path_variable = "C:\\KEL", .extra_arguments = {}});
}

TEST(DisplayOptionsRun, SavesTheComposedByteAtOffset144AndNothingElse) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

    // Three questions first get an answer that is refused and have to be answered again: 7, then 2
    // with a blank after it, then yes. An upper-case N is accepted.
    const RunResult run = RunInKel(drive, "d\n7\n3\n2 \n2\nyes\nn\nt\nN\ns\n");

    const std::string menu(kMenuTranscript);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + menu + "d\n" +
                                  std::string(kDemoDisplaySettingsTranscript) +
                                  "Make your choice [2] 7\n"
                                  "3\n"
                                  "\n"
                                  "Do you want to start up in 2 or in 4 column display\n"
                                  "Enter 2 or 4 [4] 2 \n"
                                  "2\n"
                                  "\n"
                                  "Do you want to start up with hidden files displayed or not\n"
                                  "Enter y or n [y] yes\n"
                                  "n\n"
                                  "\n"
                                  "Do you want to see time or attributes as standard when in\n"
                                  "2 column display? enter t or a [a] t\n"
                                  "\n"
                                  "Do you want to preserve the directory on start-up ?\n"
                                  "Enter y or n [y] N\n" +
                                  menu + "s\n");

    FolderBytes expected = before;
    expected["KEL.COM"][kDisplayOptionsOffset] =
        0x56;  // not preserved, time, sort by time, two columns
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), expected);
}

TEST(DisplayOptionsRun, ASecondVisitStartsAgainFromTheLoadedByte) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

    // The first visit chooses two columns; the second keeps every answer shown.
    const RunResult run = RunInKel(drive, "d\n\n2\n\n\n\nD\n\n\n\n\n\ns\n");

    EXPECT_EQ(run.exit_status, 0);
    // The second visit is opened with an upper-case D so that its echo can be told from the first.
    // It must offer 4 columns again, not the 2 chosen before, and saving after it gives the same
    // bytes as at the start.
    const std::string second_visit = run.transcript.substr(run.transcript.rfind("D\n"));
    EXPECT_NE(second_visit.find(kDemoDisplaySettingsTranscript), std::string::npos) << second_visit;
    EXPECT_NE(second_visit.find("Enter 2 or 4 [4] \n"), std::string::npos) << second_visit;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

TEST(DisplayOptionsRun, SavingClearsBitSevenOnlyAfterTheDialogueRan) {
    struct Case {
        const char* name;
        const char* typed;
        std::uint8_t saved;
    };
    // 0xA5 is 1010 0101, with bit 7 set. Saving at once keeps it, while a dialogue with every
    // answer left empty gives 0010 0101, which is 0x25.
    const Case cases[] = {
        {"without the dialogue", "s\n", 0xA5},
        {"after the dialogue", "d\n\n\n\n\n\ns\n", 0x25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL", {.display_options = 0xA5});
        drive.MakeFolder("C:\\WORK");

        const RunResult run = RunInKel(drive, c.typed);

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.COM").at(144), c.saved);
    }
}

}  // namespace
