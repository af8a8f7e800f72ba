/*
 * Starts the kelconf program itself and checks its exit status, its transcript and its error text,
 * so that the way from parsed options to process results is covered too.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/run_kelconf.h"

namespace {

TEST(HostOptionsRun, HelpVersionAndMissingDrivesAsAProgram) {
    TempDrive drive('C');
    const std::string folder = drive.Root('C').string();

    const RunResult help = RunKelconfWith({"--help"}, folder, "");
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.transcript.find("--drive L=DIR"), std::string::npos);
    EXPECT_NE(help.transcript.find("--dosbox-conf FILE"), std::string::npos);

    const RunResult version = RunKelconfWith({"--version"}, folder, "");
    EXPECT_EQ(version.exit_status, 0);
    // The start of the text is checked and no number, so a new version does not break the test.
    EXPECT_EQ(version.transcript.rfind("kelconf ", 0), 0u);

    // A usage error ends with status 64, writes to the error stream and leaves the transcript
    // empty.
    const RunResult unmapped = RunKelconfWith({}, folder, "q\n");
    EXPECT_EQ(unmapped.exit_status, 64);
    EXPECT_EQ(unmapped.transcript, "");
    EXPECT_EQ(unmapped.errors.rfind("kelconf: no DOS drive is mapped", 0), 0u);
    EXPECT_NE(unmapped.errors.find("\nTry 'kelconf --help' for more information.\n"),
              std::string::npos);

    // The forms "C=" and "c:=" name the same letter, so the second is a duplicate.
    const RunResult twice =
        RunKelconfWith({"--drive", "C=" + folder, "--drive=c:=" + folder}, folder, "q\n");
    EXPECT_EQ(twice.exit_status, 64);
    EXPECT_EQ(twice.errors,
              "kelconf: --drive: drive C: is given twice\n"
              "Try 'kelconf --help' for more information.\n");

    // The variable alone maps the drive. The program then gets as far as looking for KEL.COM,
    // which the empty folder lacks.
    const RunResult from_environment =
        RunKelconfWith({}, folder, "q\n", {"KELCONF_DRIVES=C=" + folder});
    EXPECT_EQ(from_environment.exit_status, 0);
    EXPECT_EQ(from_environment.transcript,
              "KEL.COM not found, must be in the current directory or in your PATH\n");
}

}  // namespace
