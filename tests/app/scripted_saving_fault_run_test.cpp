#include <gtest/gtest.h>

#include <string>

#include "demo_installation.h"
#include "support/fault_environment.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

// Whichever write of a scripted save fails, every file holds its old bytes, and the run ends
// as Save and quit does after the same failure.
TEST(ScriptedSavingFaults, AFailedWriteOfTheSaveLeavesEveryOldFile) {
    for (int call = 1; call <= 3; ++call) {
        const std::string fault = "write:" + std::to_string(call) + ":ENOSPC";
        SCOPED_TRACE(fault);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        const HostTree before = ReadHostTree(drive, "C");

        const RunResult run = RunKelconf(
            drive, "C:\\KEL", "",
            {.path_variable = "C:\\TOOLS",
             .extra_arguments = {"--set", "colours.normal_text=31", "--unset", "archivers.zip",
                                 "--set", "display_options.sort=name", "--set", "editor=q -x"},
             .environment = FaultEnvironment(fault)});

        EXPECT_EQ(run.exit_status, 101);
        EXPECT_EQ(run.transcript, "");
        EXPECT_NE(run.errors.find("\nRuntime error 101 at 000"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(": No space left on device\n"), std::string::npos) << run.errors;
        EXPECT_EQ(ReadHostTree(drive, "C"), before);
    }
}

// A move into a folder that the run made: the save fails, and the folder goes again, since
// nothing stands in it.
TEST(ScriptedSavingFaults, AFailedMoveTakesAwayTheFolderItMade) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    WriteDemoTools(drive.Host("C:\\TOOLS"));
    const HostTree before = ReadHostTree(drive, "C");

    const RunResult run = RunKelconf(drive, "C:\\KEL", "",
                                     {.path_variable = "C:\\TOOLS",
                                      .extra_arguments = {"--set", "kel_directory=C:\\NEW"},
                                      .environment = FaultEnvironment("write:2:ENOSPC")});

    EXPECT_EQ(run.exit_status, 101);
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

}  // namespace
