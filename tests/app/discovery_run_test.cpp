/*
 * Runs the whole program against installations on a temporary drive C: and checks how it finds its
 * files, how the main menu takes input and what is left on disk. The tests build the folders,
 * often remove, move or damage a file, then run with typed input and compare exit status and
 * transcript. Where nothing may be written, the bytes of the folder are read after that
 * preparation and again after the run. A failed search still ends with status 0, so the transcript
 * tells the cases apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "install/launcher_image.h"
#include "install/main_image.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

std::string MenuThenQuit() {
    return std::string(kTitleTranscript) + std::string(kMenuTranscript) + "q\n";
}

TEST(Discovery, ReportsEachMissingFileWithStatusZero) {
    struct Case {
        const char* name;
        const char* remove;  // the file taken away from C:\KEL
        const char* working_directory;
        const char* path_variable;
        const char* transcript;
    };
    const Case cases[] = {
        {"no launcher anywhere", "KEL.COM", "C:\\WORK", "C:\\BIN",
         "KEL.COM not found, must be in the current directory or in your PATH\n"},
        {"no main image", "MAIN.KEL", "C:\\KEL", "",
         "MAIN.KEL not found,\nmust be in the current directory or in C:\\KEL\n"},
        {"no command file", "KEL.CFG", "C:\\WORK", "C:\\KEL",
         "KEL.CFG not found,\nmust be in the current directory or in C:\\KEL\\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        drive.MakeFolder("C:\\WORK");
        drive.MakeFolder("C:\\BIN");
        // The installation is complete before one file goes, so neither of the other two can be
        // what stops the run.
        std::filesystem::remove(drive.Host(std::string("C:\\KEL\\") + c.remove));
        const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

        const RunResult run =
            RunKelconf(drive, c.working_directory, "q\n", {.path_variable = c.path_variable});

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.transcript, c.transcript);
        EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    }
}

TEST(Discovery, LooksForTheMainImageInTheLaunchersRootDirectory) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\WORK");
    drive.WriteFile("C:\\WORK\\KEL.COM", MakeDemoLauncher({.data_directory = "C:\\"}));

    const RunResult run = RunKelconf(drive, "C:\\WORK", "q\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, "MAIN.KEL not found,\nmust be in the current directory or in C:\\\n");
}

TEST(Discovery, FindsTheLauncherThroughPathAndMatchesNamesInAnyCase) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    // The host file gets a lower-case name and PATH spells the folder c:\kel, so the search has to
    // ignore case in both. C:\BIN is not made here, so a PATH entry without a folder must be
    // passed over.
    std::filesystem::rename(drive.Host("C:\\KEL\\KEL.COM"), drive.Host("C:\\KEL\\kel.com"));
    drive.MakeFolder("C:\\WORK");

    const RunResult run =
        RunKelconf(drive, "C:\\WORK", "q\n", {.path_variable = "C:\\BIN;c:\\kel"});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, MenuThenQuit());
}

TEST(Discovery, TakesTheMainImageOfTheCurrentDirectoryAndTheCommandFileOfTheLaunchers) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    // Only the main image is in the current directory. KEL.COM comes through PATH and KEL.CFG from
    // the launcher's folder, so this run reads from two directories.
    drive.WriteFile("C:\\WORK\\MAIN.KEL", MakeDemoMainImage({.extensions = {"ZIP"}}));

    // Typing s saves. All three files are then expected in C:\WORK, with the stored path and
    // directory changed to it, while C:\KEL stays byte for byte as it was.
    const RunResult run = RunKelconf(drive, "C:\\WORK", "s\n", {.path_variable = "C:\\KEL"});

    ASSERT_EQ(run.exit_status, 0) << run.transcript;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    EXPECT_EQ(TextAt(drive.ReadFile("C:\\WORK\\KEL.COM"), kDemoPathSlotPosition),
              "C:\\WORK\\MAIN.KEL");
    EXPECT_EQ(
        TextAt(drive.ReadFile("C:\\WORK\\MAIN.KEL"), kDemoSettingsBlock + kDirectorySlotOffset),
        "C:\\WORK\\");
    // The main image of C:\WORK has one extension, so the first three lines of C:\KEL\KEL.CFG.
    const std::string command_file = MakeDemoCommandFile({});
    // Each pass finds the next CRLF and steps over its two characters, so after three passes end
    // is the length of the first three lines with their line ends. The demo text must have that
    // many.
    std::size_t end = 0;
    for (int line = 0; line < 3; ++line) {
        end = command_file.find("\r\n", end) + 2;
    }
    const std::string first_entry = command_file.substr(0, end);
    EXPECT_EQ(drive.ReadFile("C:\\WORK\\KEL.CFG"),
              std::vector<std::uint8_t>(first_entry.begin(), first_entry.end()));
}

TEST(Discovery, StopsAtAPathLongerThanDosAllows) {
    // The current directory of 74 characters gives KEL.COM a path of 82, MAIN.KEL one of 83.
    const std::string deep =
        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH";
    struct Case {
        const char* name;
        const char* launcher_directory;  // where KEL.COM stands, found through PATH
        const char* long_file;
    };
    // With no launcher directory KEL.COM stays in the deep folder and its own path is refused
    // first. In the second case it moves to C:\KEL, where its path has 14 characters, so the
    // search gets as far as MAIN.KEL.
    const Case cases[] = {
        {"launcher", nullptr, "KEL.COM"},
        {"main image", "C:\\KEL", "MAIN.KEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive('C');
        WriteInstallation(drive, deep);
        if (c.launcher_directory != nullptr) {
            drive.MakeFolder(c.launcher_directory);
            std::filesystem::rename(drive.Host(deep + "\\KEL.COM"),
                                    drive.Host(std::string(c.launcher_directory) + "\\KEL.COM"));
        }
        const FolderBytes before = ReadFolderBytes(drive, deep);

        const RunResult run =
            RunKelconf(drive, deep, "s\n",
                       {.path_variable = c.launcher_directory ? c.launcher_directory : ""});

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.transcript,
                  deep + "\\" + c.long_file + " is a path longer than 79 characters\n");
        EXPECT_EQ(ReadFolderBytes(drive, deep), before);
    }
}

TEST(Discovery, StopsAtADamagedFileNamingItAndWhatIsWrong) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* message_start;
    };
    std::vector<std::uint8_t> no_marker = MakeDemoLauncher({});
    no_marker[kDemoPathSlotPosition + 7] = 'm';  // "C:\KEL\mAIN.KEL"
    std::vector<std::uint8_t> short_launcher = MakeDemoLauncher({});
    short_launcher.resize(kDisplayOptionsOffset);
    std::vector<std::uint8_t> no_config = MakeDemoMainImage({});
    no_config[kDemoSettingsBlock + kConfigMarkerOffset] = 'C';
    std::vector<std::uint8_t> too_many = MakeDemoMainImage({});
    // The field holds the last index, counted from 0, so the maximum count is one above the
    // highest index allowed.
    too_many[kLastIndexOffset] = kMaximumExtensions;
    const Case cases[] = {
        {"no path marker", "KEL.COM", no_marker, "C:\\KEL\\KEL.COM "},
        {"launcher too short", "KEL.COM", short_launcher, "C:\\KEL\\KEL.COM "},
        {"no config marker", "MAIN.KEL", no_config, "C:\\KEL\\MAIN.KEL "},
        {"last index above 9", "MAIN.KEL", too_many, "C:\\KEL\\MAIN.KEL "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        drive.WriteFile(std::string("C:\\KEL\\") + c.file, c.bytes);
        const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

        const RunResult run = RunKelconf(drive, "C:\\KEL", "s\n");

        EXPECT_EQ(run.exit_status, 0);
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the wording after the file name open.
        EXPECT_EQ(run.transcript.rfind(c.message_start, 0), 0u) << run.transcript;
        EXPECT_EQ(run.transcript.find("KEL Orvane"), std::string::npos);
        EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    }
}

TEST(MainMenu, ActsOnTheFirstCharacterAndShowsItselfAgainForOthers) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

    // x, 1 and an empty line are refused, each echoed and followed by the menu again. The last
    // answer is accepted for its first letter alone.
    const RunResult run = RunKelconf(drive, "C:\\KEL", "x\n1\n\nquit now\n");

    const std::string menu(kMenuTranscript);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + menu + "x\n" + menu + "1\n" + menu +
                                  "\n" + menu + "quit now\n");
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

TEST(MainMenu, EndOfInputEndsWithStatus255AndWritesNothing) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

    // The x has no line end. It still counts as an answer and is echoed with one, and the input
    // ends only at the menu that follows.
    const RunResult run = RunKelconf(drive, "C:\\KEL", "x");

    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + std::string(kMenuTranscript) + "x\n" +
                                  std::string(kMenuTranscript));
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

}  // namespace
