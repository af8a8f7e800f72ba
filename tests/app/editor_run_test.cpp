/*
 * Checks through whole runs what the editor dialogue writes into the editor slot of MAIN.KEL. A
 * helper object prepares the drive, a test types its answers, and the saved main image is read
 * back. An answer is looked up as a program, and the full path found is what a save stores.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "install/main_image.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

RunOptions PathOnly(const std::string& path_variable) {
    RunOptions options;
    options.path_variable = path_variable;
    return options;
}

constexpr int kEditorSlot = kDemoSettingsBlock + kEditorSlotOffset;

const std::string kTitle(kTitleTranscript);
const std::string kMenu(kMenuTranscript);

// The demo installation in C:\KEL with the editor C:\OLD\VI.EXE -n, the tools in
// C:\TOOLS, and the program started in C:\WORK with PATH naming both.
struct EditorInstallation {
    // The editor has to be set before the installation is written, as it supplies the text of the
    // slot. The drive exists by then, since members are built before the constructor body runs.
    EditorInstallation() {
        options.editor = "C:\\OLD\\VI.EXE -n";
        WriteDemoInstallation(drive.Host("C:\\KEL"), options);
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
    }
    RunResult Run(const std::string& typed) {
        return RunKelconf(drive, "C:\\WORK", typed, PathOnly("C:\\KEL;C:\\TOOLS"));
    }
    std::string EditorSlotText() const {
        const std::vector<std::uint8_t> image = drive.ReadFile("C:\\KEL\\MAIN.KEL");
        const auto first = image.begin() + kEditorSlot;
        return std::string(first, first + kSlotSize);
    }

    TempDrive drive{'C'};
    DemoOptions options;
};

TEST(EditorRun, TheNewEditorReachesTheSlotOfMainKelOnSaving) {
    EditorInstallation installation;
    const std::vector<std::uint8_t> before = installation.drive.ReadFile("C:\\KEL\\MAIN.KEL");

    // At the editor prompt q is a program name, not the menu's quit. vi is in none of the folders
    // searched, and q is found as C:\TOOLS\Q.COM.
    const RunResult run = installation.Run("e\nvi\nq\ns\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kTitle + kMenu + R"(e
Warning!! If you are not using Q.COM as an editor you are not able to
view the archiving files!
Current editor is: C:\OLD\VI.EXE -n
Give the new editor:[C:\OLD\VI.EXE -n]
vi
Program not found, try again
q
)" + kMenu + "s\n");
    // 14 characters of path, a blank and a NUL make 16 bytes. Only these are replaced, so what the
    // slot held behind them has to stay. The NUL is added apart because text built from a plain
    // literal would end before it.
    const std::string stored = "C:\\TOOLS\\Q.COM " + std::string(1, '\0');
    std::vector<std::uint8_t> expected = before;
    std::copy(stored.begin(), stored.end(), expected.begin() + kEditorSlot);
    EXPECT_EQ(installation.drive.ReadFile("C:\\KEL\\MAIN.KEL"), expected);
}

TEST(EditorRun, AnEmptyAnswerSavesTheSameMainKel) {
    EditorInstallation installation;
    const std::vector<std::uint8_t> before = installation.drive.ReadFile("C:\\KEL\\MAIN.KEL");

    const RunResult run = installation.Run("E\n\nS\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(installation.drive.ReadFile("C:\\KEL\\MAIN.KEL"), before);
}

TEST(EditorRun, QuitDiscardsTheNewEditor) {
    EditorInstallation installation;
    const std::vector<std::uint8_t> before = installation.drive.ReadFile("C:\\KEL\\MAIN.KEL");

    // The first q answers the editor prompt; the second leaves the menu without saving.
    const RunResult run = installation.Run("e\nq\nq\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(installation.drive.ReadFile("C:\\KEL\\MAIN.KEL"), before);
}

TEST(EditorRun, AfterTheDataDirectoryDialogueTheSearchStartsInTheDirectoryItEntered) {
    EditorInstallation installation;
    WriteDemoTools(installation.drive.Host("C:\\LOCAL"));

    // C:\LOCAL and C:\TOOLS both hold Q.COM and only the second is in PATH, so finding the first
    // shows where the search begins.
    const RunResult run = installation.Run("k\nC:\\LOCAL\ne\nq\ns\n");

    EXPECT_EQ(run.exit_status, 0);
    const std::vector<std::uint8_t> image = installation.drive.ReadFile("C:\\LOCAL\\MAIN.KEL");
    EXPECT_EQ(TextAt(image, kEditorSlot), "C:\\LOCAL\\Q.COM ");
}

}  // namespace
