// Standard output that cannot be written, and a screen dump that cannot be: the program
// says so with the host's reason and ends with 74, and a dialogue whose transcript cannot
// be written saves nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"
#include "support/tmux_session.h"

namespace {

constexpr int kOutputFailed = 74;

struct ShellRun {
    int exit_status = -1;
    std::string errors;
};

// The program run by the shell in C:\KEL of the drive, with its drives, the extra
// arguments, the typed text and the redirection of its standard output.
ShellRun RunWithOutput(const TempDrive& drive, const std::vector<std::string>& extra_arguments,
                       const std::string& typed, const std::string& redirection) {
    const TempDrive scratch('S');
    const std::string typed_file = (scratch.Root('S') / "typed").string();
    const std::string errors_file = (scratch.Root('S') / "errors").string();
    std::ofstream(typed_file, std::ios::binary) << typed;
    std::string command =
        "cd " + ShellQuoted(drive.Host("C:\\KEL").string()) + " && " + ShellQuoted(KELCONF_PROGRAM);
    for (const std::string& argument : KelconfArguments(drive, RunOptions{})) {
        command += " " + ShellQuoted(argument);
    }
    for (const std::string& argument : extra_arguments) {
        command += " " + ShellQuoted(argument);
    }
    command +=
        " < " + ShellQuoted(typed_file) + " 2> " + ShellQuoted(errors_file) + " " + redirection;
    const int status = std::system(command.c_str());
    std::ostringstream errors;
    errors << std::ifstream(errors_file, std::ios::binary).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

TEST(OutputFailureRun, AReportThatCannotBeWrittenSaysWhyAndEndsWith74) {
    const struct {
        std::vector<std::string> arguments;
        std::string redirection;
        std::string reason;
    } cases[] = {
        {{"--show"}, ">/dev/full", "No space left on device"},
        {{"--show=json"}, ">/dev/full", "No space left on device"},
        {{"--help"}, ">/dev/full", "No space left on device"},
        {{"--version"}, ">/dev/full", "No space left on device"},
        {{"--version"}, ">&-", "Bad file descriptor"},
    };
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.redirection);
        const ShellRun run = RunWithOutput(drive, c.arguments, "", c.redirection);
        EXPECT_EQ(run.exit_status, kOutputFailed);
        EXPECT_EQ(run.errors, "kelconf: cannot write the report: " + c.reason + "\n");
    }
}

// The first prompt is flushed before the first answer is read: the run ends there.
TEST(OutputFailureRun, ADialogueWhoseTranscriptCannotBeWrittenSavesNothing) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");

    const ShellRun run = RunWithOutput(drive, {}, "c\n\n\n\n\n\n\n\n\ns\n", ">/dev/full");

    EXPECT_EQ(run.exit_status, kOutputFailed);
    EXPECT_EQ(run.errors, "kelconf: cannot write the transcript: No space left on device\n");
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

// The run's own outcome is told first; a run that ended well then ends with 74, one that
// did not keeps its status.
TEST(OutputFailureRun, AScreenDumpThatCannotBeWrittenIsToldAfterTheOutcome) {
    const struct {
        std::string typed;
        int exit_status;
        std::string outcome;
    } cases[] = {
        {"s\n", kOutputFailed, "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ ("},
        {"", 255, "kelconf: end of input\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        const std::string dump = ProgramHostPath(drive.Root('C') / "NO" / "DUMP.TXT");
        RunOptions options;
        options.extra_arguments = {"--screen-dump", dump};

        const RunResult run = RunKelconf(drive, "C:\\KEL", c.typed, options);

        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.errors.rfind(c.outcome, 0), 0u) << run.errors;
        const std::string dump_line = "kelconf: cannot write the screen dump to " + dump + ": ";
        EXPECT_NE(run.errors.find("\n" + dump_line), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.back(), '\n');
    }
}

}  // namespace
