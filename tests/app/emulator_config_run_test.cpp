/*
 * Runs the kelconf program with emulator configuration files and checks what it prints, its
 * messages on standard error and its exit status. The fixture prepares an installation on drive C:
 * and a separate working folder; its Run helper writes a configuration there and starts the
 * program with typed input. Tests that need another file name, option or HOME write their own file
 * and call RunKelconfWith directly. Expected messages quote line numbers of the written
 * configuration, so the text that a test writes and the text that it expects must change together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

namespace fs = std::filesystem;

// A run that found the launcher: the title, the menu, then the typed q, which appears in the
// transcript as well.
const std::string kMenuRun = std::string(kTitleTranscript) + std::string(kMenuTranscript) + "q\n";
constexpr const char* kLauncherMissing =
    "KEL.COM not found, must be in the current directory or in your PATH\n";

// Makes the missing parent folders first, because a stream does not create them, and replaces a
// file that exists. Binary mode keeps each "\n" or "\r\n" as the test spelled it on every host.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The installation in C:\KEL, and a working folder outside every drive that holds the
// configuration file.
class EmulatorConfigRun : public ::testing::Test {
  protected:
    EmulatorConfigRun() {
        WriteInstallation(drive_, "C:\\KEL");
    }

    RunResult Run(const std::string& autoexec, std::string_view typed,
                  const std::vector<std::string>& environment = {}) {
        WriteText(work_ / "dosbox.conf", "[sdl]\noutput=opengl\n\n[autoexec]\n" + autoexec);
        return RunKelconfWith({"--dosbox-conf", "dosbox.conf"}, work_.string(), typed, environment);
    }

    // The order of these members matters: work_ is computed from scratch_ and c_ from drive_, and
    // members are initialised in the order of their declaration.
    TempDrive drive_{'C'};
    TempDrive scratch_{'W'};
    fs::path work_ = scratch_.Root('W');
    // Ends in a newline so that a test can append further autoexec lines directly.
    std::string c_ = "mount c \"" + drive_.Root('C').string() + "\"\n";
};

TEST_F(EmulatorConfigRun, FindsTheLauncherThroughTheAutoexecsDirectoryOrItsPath) {
    struct Row {
        std::string ending;
        std::string transcript;
    };
    // The second and third rows stay off C:, so only the path can lead to the launcher. The fourth
    // goes to C: but not into KEL and sets no path, so nothing is found. The fifth empties the
    // path, and the current directory is enough. In the last, the lines behind the label must
    // count although an exit stands before them.
    const std::vector<Row> rows = {
        {"c:\ncd \\kel\n", kMenuRun},
        {"SET PATH=%PATH%;C:\\KEL\n", kMenuRun},
        {"path c:\\tools;c:\\kel\n", kMenuRun},
        {"c:\n", kLauncherMissing},
        {"c:\ncd \\kel\npath ;\n", kMenuRun},
        {"if exist c:\\kel\\kel.com goto found\nexit\n:found\nc:\ncd \\kel\n", kMenuRun},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ending);
        const RunResult run = Run(c_ + row.ending, "q\n");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.transcript, row.transcript);
    }
}

TEST_F(EmulatorConfigRun, WarningsGoToStandardErrorAndNeverIntoTheTranscript) {
    SKIP_FOR_WINDOWS_PROGRAM("expects the POSIX host's texts of its errors");
    const RunResult run = Run("imgmount d cd.iso -t iso\n" + c_ +
                                  "IF ERRORLEVEL 1 GOTO end\nc:\n"
                                  "cd kel\n",
                              "q\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kMenuRun);
    EXPECT_EQ(run.errors,
              "kelconf: dosbox.conf:5: IMGMOUNT -t iso is skipped: drive D: is a CD-ROM, which "
              "holds no FAT file system\n"
              "kelconf: dosbox.conf:7: IF is not followed: the result may differ from the "
              "emulator's\n");

    // Here the skipped image was the sole drive, so the same kind of warning is followed by a
    // failure with status 64. The full path of the image depends on the host, so the test compares
    // the start of the message and its end; rfind with position 0 matches at the start only.
    const RunResult nothing = Run("imgmount c hd.img\n", "q\n");
    EXPECT_EQ(nothing.exit_status, 64);
    EXPECT_EQ(
        nothing.errors.rfind("kelconf: dosbox.conf:5: IMGMOUNT is skipped: the image of drive "
                             "C: is no file: ",
                             0),
        0u);
    EXPECT_NE(nothing.errors.find("hd.img\n"), std::string::npos);
    EXPECT_NE(nothing.errors.find("\nkelconf: no DOS drive is mapped"), std::string::npos)
        << nothing.errors;

    // Calls the program directly, since Run would name the file that it has just written.
    const RunResult unreadable =
        RunKelconfWith({"--dosbox-conf", "missing.conf"}, work_.string(), "q\n");
    EXPECT_EQ(unreadable.exit_status, 64);
    EXPECT_EQ(unreadable.errors,
              "kelconf: cannot read the emulator configuration missing.conf: No such file or "
              "directory\nTry 'kelconf --help' for more information.\n");
}

// A CD-ROM drive reads, but a move there fails on the first write, and nothing changes.
TEST_F(EmulatorConfigRun, AWriteToACdromDriveFailsWith5) {
    // The target folder must exist on the host before the run, as the check at the end expects it
    // to be there, still empty.
    drive_.AddDrive('D');
    drive_.MakeFolder("D:\\NEW");
    // Taken before the run, to compare the source folder byte for byte afterwards.
    const FolderBytes before = ReadFolderBytes(drive_, "C:\\KEL");
    const RunResult run = Run(
        c_ + "mount d \"" + drive_.Root('D').string() + "\" -t cdrom -label KELCD\nc:\ncd \\kel\n",
        "k\nD:\\NEW\ns\n");
    EXPECT_EQ(run.exit_status, 5);
    // Cuts the transcript just behind the last "s\n", the final typed answer; the 2 skips those
    // two characters. What remains must be the runtime error alone, so no other output may come
    // between the answer and the failure.
    const std::string tail = run.transcript.substr(run.transcript.rfind("s\n") + 2);
    EXPECT_EQ(tail, "Runtime error 005 at 0002:0001.\n");
    EXPECT_EQ(ReadHostTree(drive_, "D"), (HostTree{{"D:\\NEW", {true, {}}}}));
    EXPECT_EQ(ReadFolderBytes(drive_, "C:\\KEL"), before);
}

TEST_F(EmulatorConfigRun, WithNoDriveGivenTheNewestConfigurationInTheHomeIsUsed) {
    SKIP_FOR_WINDOWS_PROGRAM("the configuration is found through the POSIX HOME");
    const fs::path home = work_ / "home";
    // Both files match the search, and 0.74-3 counts as newer than 0.74. The older one mounts the
    // host's root and never enters KEL, so picking it would change the transcript as well as the
    // name in the message.
    WriteText(home / ".dosbox/dosbox-0.74-3.conf", "[autoexec]\n" + c_ + "c:\ncd kel\n");
    WriteText(home / ".dosbox/dosbox-0.74.conf", "[autoexec]\nmount c /\n");
    const std::string used = (home / ".dosbox/dosbox-0.74-3.conf").string();

    const RunResult run = RunKelconfWith({}, work_.string(), "q\n", {"HOME=" + home.string()});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kMenuRun);
    EXPECT_EQ(run.errors, "kelconf: using the emulator configuration " + used + "\n");

    // The option removes the note about the chosen file but leaves the choice itself and the
    // transcript unchanged.
    const RunResult quiet =
        RunKelconfWith({"--quiet"}, work_.string(), "q\n", {"HOME=" + home.string()});
    EXPECT_EQ(quiet.transcript, kMenuRun);
    EXPECT_EQ(quiet.errors, "");
}

// The layout of game bundles: the launcher starts the emulator in the game's DOSBOX folder,
// and its configuration mounts "..".
TEST_F(EmulatorConfigRun, ARelativeFolderIsTakenFromTheFolderThatTheEmulatorStartsIn) {
    // DOSBOX lies directly in the root of C:, so ".." seen from it is that root, which holds KEL.
    drive_.MakeFolder("C:\\DOSBOX");
    const fs::path emulator = drive_.Root('C') / "DOSBOX";
    WriteText(emulator / "dosbox_game.conf",
              "[autoexec]\n@echo off\nmount C \"..\"\nc:\ncd \\kel\n");
    // The same text serves as the argument and as part of the expected message, so the program
    // must repeat the name as it was given.
    const std::string conf = ProgramHostPath(emulator / "dosbox_game.conf");

    const RunResult run =
        RunKelconfWith({"--dosbox-conf", conf, "--emulator-dir", ProgramHostPath(emulator)},
                       work_.string(), "q\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kMenuRun);
    EXPECT_EQ(
        run.errors.rfind("kelconf: " + conf + ":3: a relative MOUNT folder is taken from ", 0), 0u)
        << run.errors;
    EXPECT_NE(run.errors.find(", the --emulator-dir\n"), std::string::npos) << run.errors;

    // From the working directory, ".." is the folder above it, which holds no KEL.
    fs::create_directories(work_ / "sub");
    const RunResult here = RunKelconfWith({"--dosbox-conf", conf}, (work_ / "sub").string(), "q\n");
    EXPECT_EQ(here.transcript, kLauncherMissing);
    EXPECT_NE(here.errors.find("a relative MOUNT folder is taken from the working directory"),
              std::string::npos)
        << here.errors;
    // The note about the relative folder is silenced even where the mount leads to the wrong
    // place.
    const RunResult quiet =
        RunKelconfWith({"--dosbox-conf", conf, "--quiet"}, (work_ / "sub").string(), "q\n");
    EXPECT_EQ(quiet.errors, "");
}

TEST_F(EmulatorConfigRun, ABatchFileOfTheAutoexecIsReadInPlaceOfTheLinesAfterIt) {
    drive_.WriteFile("C:\\START.BAT", "@echo off\r\nc:\r\ncd \\kel\r\n");
    const RunResult run =
        Run("mount c \"" + ProgramHostPath(drive_.Root('C')) + "\"\nc:\\start.bat\nmount d \"" +
                ProgramHostPath(work_) + "\"\nd:\n",
            "q\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kMenuRun);
    EXPECT_EQ(run.errors,
              "kelconf: dosbox.conf:6: the batch file C:\\START.BAT takes the place of the lines "
              "after it, as in DOS; its lines are read instead\n");
}

// A configuration found by itself that mounts nothing shows why, as one that is named does.
TEST_F(EmulatorConfigRun, AFoundConfigurationThatMountsNothingShowsItsWarnings) {
    SKIP_FOR_WINDOWS_PROGRAM("the configuration is found through the POSIX HOME");
    const fs::path home = work_ / "home";
    // The folder is dos/c but the configuration says dos/C, which a case-sensitive host does not
    // find. The expected message also shows that ~ was replaced by HOME.
    fs::create_directories(home / "dos/c");
    WriteText(home / ".dosbox/dosbox-staging.conf", "[autoexec]\nmount c ~/dos/C\n");
    const std::string file = (home / ".dosbox/dosbox-staging.conf").string();
    const RunResult run = RunKelconfWith({}, work_.string(), "q\n", {"HOME=" + home.string()});
    EXPECT_EQ(run.exit_status, 64);
    EXPECT_EQ(run.errors.rfind("kelconf: " + file +
                                   ":2: MOUNT is skipped: the folder of drive C: is no folder: " +
                                   (home / "dos/C").string() + "\nkelconf: no DOS drive is mapped",
                               0),
              0u)
        << run.errors;
    EXPECT_NE(run.errors.find("\n" + file + " mounts no drive\n"), std::string::npos);
}

// UTF-8 from the host names the folder that a typed C:\café makes: its DOS bytes.
TEST(HostTextRun, APathFromTheHostIsReadAsDosText) {
    // In DOS code page 437 é is the single byte 82, while UTF-8 writes it as C3 A9. The run starts
    // in C:\WORK, so the launcher can be found only if the two spellings in the path are matched.
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\CAF\x82", {.data_directory = "C:\\CAF\x82\\"});
    drive.MakeFolder("C:\\WORK");
    const RunResult typed =
        RunKelconf(drive, "C:\\WORK", "q\n", {.path_variable = "C:\\CAF\xC3\xA9"});
    EXPECT_EQ(typed.transcript, kMenuRun);

    const fs::path conf = drive.Host("C:\\WORK\\DOSBOX.CONF");
    // This time the path comes from the configuration, in lower case, so the match must ignore the
    // case of "caf" too.
    WriteText(conf, "[autoexec]\nmount c \"" + drive.Root('C').string() +
                        "\"\nset path=c:\\caf\xC3\xA9\n");
    const RunResult configured =
        RunKelconfWith({"--dosbox-conf", conf.string()}, drive.Host("C:\\WORK").string(), "q\n");
    EXPECT_EQ(configured.transcript, kMenuRun);
}

}  // namespace
