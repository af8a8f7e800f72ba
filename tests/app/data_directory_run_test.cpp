#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "install/main_image.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

RunOptions PathOnly(const std::string& path_variable) {
    RunOptions options;
    options.path_variable = path_variable;
    return options;
}

constexpr int kDirectorySlot = kDemoSettingsBlock + kDirectorySlotOffset;

const char* const kInstallationFiles[] = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};

const std::string kTitle(kTitleTranscript);
const std::string kMenu(kMenuTranscript);

struct InstallationBytes {
    std::vector<std::uint8_t> launcher;
    std::vector<std::uint8_t> main_image;
    std::vector<std::uint8_t> command_file;
};

InstallationBytes ReadInstallation(const TempDrive& drive, const std::string& directory) {
    return {drive.ReadFile(directory + "KEL.COM"), drive.ReadFile(directory + "MAIN.KEL"),
            drive.ReadFile(directory + "KEL.CFG")};
}

// The text that stands at a place of an image, up to its NUL.
std::string TextAt(const std::vector<std::uint8_t>& image, int position) {
    std::string text;
    for (auto at = image.begin() + position; at != image.end() && *at != 0; ++at) {
        text += static_cast<char>(*at);
    }
    return text;
}

// The demo installation in C:\KEL, started from C:\WORK with PATH naming C:\KEL.
struct Installation {
    Installation() {
        WriteDemoInstallation(drive.Host("C:\\KEL"), DemoOptions{});
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
    }
    RunResult Run(const std::string& typed) {
        return RunKelconf(drive, "C:\\WORK", typed, PathOnly("C:\\KEL;C:\\TOOLS"));
    }
    // The files as they stand in the new directory, with the paths inside both images
    // naming that directory.
    void ExpectInstallationIn(const std::string& directory, const InstallationBytes& before,
                              const std::string& stored) {
        const InstallationBytes after = ReadInstallation(drive, directory);
        EXPECT_EQ(TextAt(after.launcher, kDemoPathSlotPosition), stored + "MAIN.KEL");
        EXPECT_EQ(TextAt(after.main_image, kDirectorySlot), stored);
        EXPECT_EQ(after.launcher.size(), before.launcher.size());
        EXPECT_EQ(after.main_image.size(), before.main_image.size());
        EXPECT_EQ(after.command_file, before.command_file);
    }
    void ExpectNoInstallationIn(const std::string& directory) {
        for (const char* name : kInstallationFiles) {
            EXPECT_FALSE(drive.Exists(directory + name)) << directory << name;
        }
    }

    TempDrive drive{'C'};
};

TEST(DataDirectoryRun, MovesTheInstallationToAnotherDrive) {
    Installation installation;
    installation.drive.AddDrive('D');
    const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

    const RunResult run = installation.Run("k\nD:\\NEW\ny\ns\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, kTitle + kMenu + R"(k
Current dirctory of kel is: C:\KEL
Give new path of KEL [C:\KEL]
D:\NEW
Directory doesn't exist, create (y/n)
y
)" + kMenu + "s\n");
    installation.ExpectInstallationIn("D:\\NEW\\", before, "D:\\NEW\\");
    installation.ExpectNoInstallationIn("C:\\KEL\\");
}

TEST(DataDirectoryRun, KeepingTheDirectoryRewritesInPlaceAndErasesNothing) {
    Installation installation;
    const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

    const RunResult run = installation.Run("K\n\nS\n");

    EXPECT_EQ(run.exit_status, 0);
    const InstallationBytes after = ReadInstallation(installation.drive, "C:\\KEL\\");
    EXPECT_EQ(after.launcher, before.launcher);
    EXPECT_EQ(after.main_image, before.main_image);
    EXPECT_EQ(after.command_file, before.command_file);
}

TEST(DataDirectoryRun, TheSameFolderUnderAnotherNameKeepsEveryFile) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"c:\\kel", "c:\\kel\\"},  // another case
        {"..\\KEL", "C:\\KEL\\"},  // relative
        {"D:\\KEL", "D:\\KEL\\"},  // D is mapped onto the folder of C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Installation installation;
        MapDrive(installation.drive.view(), FolderDrive('D', installation.drive.Root('C')));
        const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

        const RunResult run = installation.Run("k\n" + std::string(c.typed) + "\ns\n");

        EXPECT_EQ(run.exit_status, 0);
        installation.ExpectInstallationIn("C:\\KEL\\", before, c.stored);
    }
}

// The host folder mirrored through FUSE (bindfs), as a network share of the same folder
// would be: its files have other device numbers there. Unmounted when it goes.
class FolderMirror {
  public:
    explicit FolderMirror(const std::filesystem::path& folder)
        : mirror_(std::filesystem::path(folder.string() + "-mirror")) {
        std::filesystem::create_directory(mirror_);
        const std::string command =
            "bindfs '" + folder.string() + "' '" + mirror_.string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    ~FolderMirror() {
        if (mounted_) {
            [[maybe_unused]] const int unmounted =
                std::system(("fusermount -u '" + mirror_.string() + "'").c_str());
        }
        std::error_code error;
        std::filesystem::remove(mirror_, error);
    }
    FolderMirror(const FolderMirror&) = delete;
    FolderMirror& operator=(const FolderMirror&) = delete;

    bool mounted() const {
        return mounted_;
    }
    const std::filesystem::path& path() const {
        return mirror_;
    }

  private:
    std::filesystem::path mirror_;
    bool mounted_ = false;
};

// The files written through D: are the old ones seen through C:, though the host gives
// them other device numbers: nothing of what was just written may be erased.
TEST(DataDirectoryRun, MovingOntoAMirrorOfTheSameFolderKeepsEveryFile) {
    SKIP_FOR_WINDOWS_PROGRAM(
        "the mirror is a FUSE mount of the POSIX host, and the notes name its paths");
    Installation installation;
    const FolderMirror mirror(installation.drive.Root('C'));
    if (!mirror.mounted()) {
        GTEST_SKIP() << "bindfs cannot mount a FUSE mirror here (needs the bindfs package and "
                        "/dev/fuse), so a move onto a mirrored folder is not tried";
    }
    MapDrive(installation.drive.view(), FolderDrive('D', mirror.path()));
    const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

    const RunResult run = installation.Run("k\nD:\\KEL\ns\n");

    EXPECT_EQ(run.exit_status, 0) << run.transcript << run.errors;
    installation.ExpectInstallationIn("C:\\KEL\\", before, "D:\\KEL\\");
    // No probe or temporary is left behind either.
    EXPECT_EQ(ReadFolderBytes(installation.drive, "C:\\KEL").size(), 3u);
    // The notes tell what saving did: the files found through C: are the ones written, so
    // none was erased and no launcher with the old settings stays behind.
    const std::string saved = "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in D:\\KEL\\ (" +
                              (mirror.path() / "KEL").string() + ")\n";
    EXPECT_EQ(run.errors.substr(0, saved.size()), saved) << run.errors;
    EXPECT_EQ(run.errors.find("erased"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("old settings"), std::string::npos) << run.errors;
}

TEST(DataDirectoryRun, ARelativeAnswerIsSavedAtTheFullPathItNamed) {
    Installation installation;
    const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

    // NEW is created beside the current directory C:\WORK, which stays current.
    const RunResult run = installation.Run("k\nnew\ny\nk\n\ns\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.transcript.find("Current dirctory of kel is: C:\\WORK\\NEW\n"
                                  "Give new path of KEL [C:\\WORK\\NEW]\n"),
              std::string::npos);
    installation.ExpectInstallationIn("C:\\WORK\\NEW\\", before, "C:\\WORK\\NEW\\");
    installation.ExpectNoInstallationIn("C:\\KEL\\");
}

TEST(DataDirectoryRun, ALauncherFoundThroughPathIsErasedOnlyAfterTheDialogue) {
    for (const bool dialogue : {false, true}) {
        SCOPED_TRACE(dialogue ? "with the dialogue" : "without the dialogue");
        Installation installation;
        installation.drive.WriteFile("C:\\BIN\\KEL.COM",
                                     installation.drive.ReadFile("C:\\KEL\\KEL.COM"));
        const RunResult run =
            RunKelconf(installation.drive, "C:\\WORK", dialogue ? "k\n\ns\n" : "s\n",
                       PathOnly("C:\\BIN;C:\\TOOLS"));

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(installation.drive.Exists("C:\\BIN\\KEL.COM"), !dialogue);
        for (const char* name : kInstallationFiles) {
            EXPECT_TRUE(installation.drive.Exists(std::string("C:\\KEL\\") + name)) << name;
        }
    }
}

// Erasing follows the paths at which the files were found, not the directory that an
// earlier visit chose; and Quit moves nothing at all.
TEST(DataDirectoryRun, AMoveThatIsTakenBackOrQuitLeavesTheInstallationWhereItWas) {
    struct Case {
        const char* name;
        const char* typed;
    };
    const Case cases[] = {
        {"quit after the move", "k\nD:\\NEW\ny\nq\n"},
        {"a second visit back to C:\\KEL", "k\nD:\\NEW\ny\nk\nC:\\KEL\ns\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation;
        installation.drive.AddDrive('D');
        const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");

        const RunResult run = installation.Run(c.typed);

        EXPECT_EQ(run.exit_status, 0) << run.transcript;
        const InstallationBytes after = ReadInstallation(installation.drive, "C:\\KEL\\");
        EXPECT_EQ(after.launcher, before.launcher);
        EXPECT_EQ(after.main_image, before.main_image);
        EXPECT_EQ(after.command_file, before.command_file);
        // Made by the dialogue and left empty, so gone again.
        EXPECT_FALSE(installation.drive.Exists("D:\\NEW"));
    }
}

TEST(DataDirectoryRun, AnObstacleAtTheNewPlaceWritesNothingAndErasesNothing) {
    Installation installation;
    installation.drive.AddDrive('D');
    const InstallationBytes before = ReadInstallation(installation.drive, "C:\\KEL\\");
    installation.drive.MakeFolder("D:\\NEW\\KEL.CFG");  // no file can be written there

    const RunResult run = installation.Run("k\nD:\\NEW\ns\n");

    EXPECT_EQ(run.exit_status, 5);
    EXPECT_NE(run.transcript.find("\nRuntime error 005 at 0004:0001.\n"), std::string::npos);
    EXPECT_FALSE(installation.drive.Exists("D:\\NEW\\KEL.COM"));
    EXPECT_EQ(ReadHostTree(installation.drive, "D"),
              HostTree({{"D:\\NEW", {true, {}}}, {"D:\\NEW\\KEL.CFG", {true, {}}}}));
    const InstallationBytes after = ReadInstallation(installation.drive, "C:\\KEL\\");
    EXPECT_EQ(after.launcher, before.launcher);
    EXPECT_EQ(after.main_image, before.main_image);
    EXPECT_EQ(after.command_file, before.command_file);
}

}  // namespace

// A folder that the dialogue made goes again when the run ends and it still holds nothing,
// however the run ends (the break key and the end of input are tried at every prompt
// elsewhere); the dialogue and its transcript are as they were.
TEST(DataDirectoryRun, AFolderMadeByTheRunGoesAgainUnlessItHoldsSomething) {
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> gone;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"quit", "k\nC:\\NEW\ny\nq\n", {"C:\\NEW"}, {}},
        {"a folder made inside another made one",
         "k\nC:\\A\ny\nk\nC:\\A\\B\ny\nq\n",
         {"C:\\A"},
         {}},
        {"a relative answer, and the current directory changed after it",
         "k\nnew\ny\nk\nC:\\TOOLS\nq\n",
         {"C:\\WORK\\NEW"},
         {}},
        {"a save keeps the folder it wrote into, but not one left empty",
         "k\nC:\\A\ny\nk\nC:\\NEW\ny\ns\n",
         {"C:\\A"},
         {"C:\\NEW\\KEL.COM"}},
        {"a folder that was there before stays", "k\nC:\\WORK\nq\n", {}, {"C:\\WORK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation installation;

        const RunResult run = installation.Run(c.typed);

        EXPECT_EQ(run.exit_status, 0) << run.transcript << run.errors;
        for (const std::string& folder : c.gone) {
            EXPECT_FALSE(installation.drive.Exists(folder)) << folder;
        }
        for (const std::string& entry : c.kept) {
            EXPECT_TRUE(installation.drive.Exists(entry)) << entry;
        }
    }
}

TEST(DataDirectoryRun, AMadeFolderThatSomethingWasPutIntoStays) {
    Installation installation;
    KelconfSession session(installation.drive, "C:\\WORK", PathOnly("C:\\KEL;C:\\TOOLS"));
    session.Type("k\nC:\\NEW\ny\n");
    ASSERT_TRUE(session.WaitFor("create (y/n)\ny\n" + kMenu)) << session.transcript();
    installation.drive.WriteFile("C:\\NEW\\NOTE.TXT", "kept");

    session.Type("q\n");

    EXPECT_EQ(session.WaitForExit(), 0) << session.errors();
    EXPECT_EQ(session.transcript(), kTitle + kMenu + R"(k
Current dirctory of kel is: C:\KEL
Give new path of KEL [C:\KEL]
C:\NEW
Directory doesn't exist, create (y/n)
y
)" + kMenu + "q\n");
    EXPECT_EQ(installation.drive.ReadFile("C:\\NEW\\NOTE.TXT"),
              (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
}
