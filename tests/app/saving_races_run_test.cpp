// Saves that meet another kelconf, another program or an odd mount: one save at a time,
// none over another's, no erase of the only copy, and no file saved from a torn read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/fault_environment.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

constexpr std::string_view kRefusedAsChanged =
    "Not saved: C:\\KEL\\KEL.COM was changed by another program since kelconf read it\n";
constexpr std::string_view kRefusedAsHeld =
    "Not saved: another kelconf is saving this installation\n";

bool Saved(const std::string& errors) {
    return errors.find("kelconf: saved ") != std::string::npos;
}

// Two runs at the menu at once, each with other colours; the first holds its lock a while,
// so that the second comes while it saves. One is saved, the other refused, and the files
// are all the saved one's.
TEST(SavingRaces, OfTwoSavesAtOnceOneIsSavedAndTheOtherRefused) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    TempDrive alone('C');
    WriteInstallation(alone, "C:\\KEL");
    const RunResult first_alone = RunKelconf(alone, "C:\\KEL", "c\n31\n\n\n\n\n\n\n\ns\n");
    ASSERT_EQ(first_alone.exit_status, 0);

    KelconfSession first(drive, "C:\\KEL",
                         {.path_variable = {}, .environment = FaultEnvironment("rename:1:SLEEP")});
    KelconfSession second(drive, "C:\\KEL");
    ASSERT_TRUE(first.WaitFor("Make your choice\n"));
    ASSERT_TRUE(second.WaitFor("Make your choice\n"));
    first.Type("c\n31\n\n\n\n\n\n\n\ns\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    second.Type("c\n1\n\n\n\n\n\n\n\ns\n");
    first.CloseInput();
    second.CloseInput();
    const int first_status = first.WaitForExit();
    const int second_status = second.WaitForExit();

    ASSERT_NE(Saved(first.errors()), Saved(second.errors())) << first.errors() << second.errors();
    const bool first_saved = Saved(first.errors());
    const KelconfSession& refused = first_saved ? second : first;
    EXPECT_EQ(first_saved ? first_status : second_status, 0);
    EXPECT_NE(refused.transcript().find(kRefusedAsChanged), std::string::npos)
        << refused.transcript();
    if (first_saved) {
        EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), ReadFolderBytes(alone, "C:\\KEL"));
    }
}

// While another holds the folder's lock, a save waits briefly, then refuses; once the
// lock is free, saving again goes ahead.
TEST(SavingRaces, ASaveRefusesWhileAnotherHoldsTheFolder) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");
    const int folder = ::open(drive.Host("C:\\KEL").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);

    KelconfSession session(drive, "C:\\KEL");
    ASSERT_TRUE(session.WaitFor("Make your choice\n"));
    session.Type("s\n");
    EXPECT_TRUE(session.WaitFor(std::string("Quit\n\n") + std::string(kRefusedAsHeld) +
                                "Make your choice\n"))
        << session.transcript();
    EXPECT_EQ(ReadHostTree(drive, "C"), before);

    ::close(folder);
    session.Type("s\n");
    EXPECT_EQ(session.WaitForExit(), 0) << session.transcript() << session.errors();
    EXPECT_TRUE(Saved(session.errors())) << session.errors();
}

// D: mirrors the folder of C: and hides every dot name, as a share that vetoes them does;
// its files show other device numbers. The installation found through D:\KEL (on PATH)
// moves to C:\KEL, which is the same folder: the old paths show the new bytes, so nothing
// is erased.
TEST(SavingRaces, AMoveFromAMirrorThatHidesDotNamesKeepsTheOnlyCopy) {
#if defined(__GLIBC__) && (__GLIBC__ == 2 && __GLIBC_MINOR__ < 33)
    GTEST_SKIP() << "this glibc calls stat through __xstat, which the mirror does not stand in";
#endif
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL", {.data_directory = "D:\\KEL\\"});
    drive.MakeFolder("C:\\WORK");
    const std::filesystem::path mirror = drive.Root('C').string() + "-mirror";
    std::filesystem::create_directory(mirror);
    std::vector<std::string> environment = FaultEnvironment("none:0:EIO");
    environment.push_back("KELCONF_TEST_MIRROR=" + mirror.string() + "=" +
                          drive.Root('C').string());

    const RunResult run =
        RunKelconfWith({"--drive", "C=" + drive.Root('C').string(), "--drive",
                        "D=" + mirror.string(), "--path", "D:\\KEL"},
                       drive.Host("C:\\WORK").string(),
                       "k\nC:\\KEL\nd\n3\n2\nn\nt\nN\na\nd\nzip\nm\ns\n", environment);
    std::filesystem::remove(mirror);

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    const FolderBytes files = ReadFolderBytes(drive, "C:\\KEL");
    EXPECT_EQ(files.size(), 3u);
    for (const char* name : {"KEL.COM", "KEL.CFG", "MAIN.KEL"}) {
        EXPECT_FALSE(files.count(name) == 0 || files.at(name).empty()) << name;
    }
    EXPECT_EQ(run.errors.find("erased"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("kept the old"), std::string::npos) << run.errors;
}

// A file whose stamp moves while it is read was being written by another program: what was
// read of it may be torn, so saving refuses it even though it holds the same bytes.
TEST(SavingRaces, AFileWrittenWhileItWasReadIsNotSavedOver) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");

    const RunResult run =
        RunKelconf(drive, "C:\\KEL", "s\nq\n",
                   {.path_variable = {}, .environment = FaultEnvironment("read:1:TOUCH:KEL.CFG")});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.transcript.find("Not saved: C:\\KEL\\KEL.CFG was changed by another program "
                                  "since kelconf read it\n"),
              std::string::npos)
        << run.transcript;
    const HostTree after = ReadHostTree(drive, "C");
    EXPECT_EQ(after.at("C:\\KEL\\KEL.CFG"), before.at("C:\\KEL\\KEL.CFG"));
    EXPECT_EQ(after.at("C:\\KEL\\KEL.COM"), before.at("C:\\KEL\\KEL.COM"));
}

}  // namespace
