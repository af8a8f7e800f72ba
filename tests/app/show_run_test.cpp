/*
 * Runs kelconf with --show and --show=json on installations in temporary drives and checks exit
 * status, transcript and error output. A test first lays out the drive folders, then starts the
 * program through RunShow, RunKelconf or RunKelconfWith and compares the result with literal text,
 * parsed JSON or a report gathered in the test process. A complete report ends with 0 even when it
 * lists problems, a missing or damaged installation file with 1, and a failed read with 162.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/show_report.h"
#include "app/show_report_text.h"
#include "support/fault_environment.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kInstallationFiles[] = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};

// Starts in C:\KEL with nothing to type, so the report has to come without any answer from the
// user. The PATH is fixed to C:\TOOLS, and the expected reports and problem lists below name that
// folder; changing it here breaks them.
RunResult RunShow(const TempDrive& drive, const char* show = "--show",
                  std::vector<std::string> environment = {}) {
    return RunKelconf(drive, "C:\\KEL", "",
                      {.path_variable = "C:\\TOOLS",
                       .extra_arguments = {show},
                       .environment = std::move(environment)});
}

// The expected text comes from the same GatherShowReport and ShowReportText that are called here
// in the test process. So this pins that the program prints that report unaltered, not how the
// report is worded.
TEST(ShowRun, ReportsAReadOnlyInstallationAndWritesNothing) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    // Mode 0444 takes the write permission from the owner too. The last check relies on the host
    // enforcing it, which POSIX systems do for ordinary users but not for root.
    for (const char* name : kInstallationFiles) {
        ::chmod(drive.Host(std::string("C:\\KEL\\") + name).c_str(), 0444);
    }
    // Read after the chmod, so a later difference can only come from the runs.
    const HostTree before = ReadHostTree(drive, "C");

    const RunResult text = RunShow(drive);
    const RunResult json_run = RunShow(drive, "--show=json");

    EXPECT_EQ(text.exit_status, 0);
    EXPECT_EQ(text.errors, "");
    HostOptions options;
    // These values must match what the program makes of its own --drive option: the canonical host
    // folder, writable, with "--drive" as its origin. A temporary folder reached through a
    // symbolic link would otherwise differ in the report.
    options.drives = {{'C', fs::canonical(drive.Root('C')).string(), false, "--drive"}};
    // A copy, so the PATH and the read-only flag set below do not change the view of the drive
    // itself.
    DosView view = drive.view();
    view.path_variable = "C:\\TOOLS";
    view.reads_only = true;
    // The installation lies in C:\KEL and the PATH names only C:\TOOLS, so the launcher is found
    // through the current directory. Without this step the gathering would search another folder
    // than the program did.
    ASSERT_EQ(ChangeDirectory(view, "C:\\KEL"), 0);
    const ShowGathering gathering = GatherShowReport(options, view);
    ASSERT_TRUE(gathering.found);
    EXPECT_EQ(text.transcript, ShowReportText(gathering.report));

    EXPECT_EQ(json_run.exit_status, 0);
    EXPECT_EQ(json_run.errors, "");
    const json shown = json::parse(json_run.transcript);
    EXPECT_EQ(shown["path"], "C:\\TOOLS");
    EXPECT_EQ(shown["archivers"].size(), 2u);

    // Compared before the normal run below, so that only the two --show runs are judged.
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
    // A normal run opens the launcher for writing as well, and is refused.
    EXPECT_EQ(RunKelconf(drive, "C:\\KEL", "q\n").exit_status, 5);
}

// Drive W holds the configuration and is the host working directory, but no mount line names it,
// so the report must list C and D alone.
TEST(ShowRun, TakesTheDrivesPathAndDirectoryFromAnEmulatorConfiguration) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.AddDrive('W');
    WriteInstallation(drive, "D:\\KEL");
    const fs::path work = drive.Root('W');
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program starts.
    std::ofstream(work / "dosbox.conf")
        << "[autoexec]\nmount c \"" << drive.Root('C').string() << "\"\nmount d "
        << drive.Root('D').string() << " -t cdrom\nd:\ncd \\kel\nset path=c:\\tools\n";

    const RunResult run =
        RunKelconfWith({"--dosbox-conf", "dosbox.conf", "--show=json"}, work.string(), "");

    // Stops here on failure, because json::parse throws on a transcript that is not JSON and would
    // hide the error text.
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const json shown = json::parse(run.transcript);
    EXPECT_EQ(shown["drives"], (json{{{"letter", "C"},
                                      {"folder", fs::canonical(drive.Root('C')).string()},
                                      {"read_only", false},
                                      {"from", "dosbox.conf:2"}},
                                     {{"letter", "D"},
                                      {"folder", fs::canonical(drive.Root('D')).string()},
                                      {"read_only", true},
                                      {"from", "dosbox.conf:3"}}}));
    EXPECT_EQ(shown["path"], "c:\\tools");  // as the autoexec set it
    // Results from "d:" followed by "cd \kel": the drive chosen last, and the folder in capitals
    // although it was typed in small letters.
    EXPECT_EQ(shown["current_directory"], "D:\\KEL");
    EXPECT_EQ(
        shown["files"]["MAIN.KEL"],
        (json{{"dos", "D:\\KEL\\MAIN.KEL"}, {"host", drive.Host("D:\\KEL\\MAIN.KEL").string()}}));
}

// The message that a normal run shows as its whole transcript goes to standard error as one
// line; --show=json writes where kelconf looked, and the message as its error.
TEST(ShowRun, AMissingOrDamagedFileEndsWith1AndTheMessageOfANormalRun) {
    // An empty error means that no wording is fixed, and the --show runs are held only to what the
    // normal run prints. The folder in the MAIN.KEL message has no closing backslash while the one
    // in the KEL.CFG message has one; both forms are pinned.
    const struct {
        const char* file;
        bool remove;  // else damaged
        std::string error;
    } cases[] = {
        {"KEL.COM", true, "KEL.COM not found, must be in the current directory or in your PATH"},
        {"MAIN.KEL", true, "MAIN.KEL not found, must be in the current directory or in C:\\KEL"},
        {"KEL.CFG", true, "KEL.CFG not found, must be in the current directory or in C:\\KEL\\"},
        {"MAIN.KEL", false, ""},  // a last index above 9: the normal run's words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.remove ? " missing" : " damaged"));
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        const std::string path = std::string("C:\\KEL\\") + c.file;
        if (c.remove) {
            fs::remove(drive.Host(path));
        } else {
            // Every byte is 'x', which is 120, so the last index read from this file is far above
            // 9.
            drive.WriteFile(path, std::string(300, 'x'));
        }
        // A normal run reports the same trouble with status 0 and on its transcript, so the two
        // kinds of run differ in both status and stream. The text taken here is the reference for
        // the rest of the case.
        const RunResult normal = RunKelconf(drive, "C:\\KEL", "", {.path_variable = "C:\\TOOLS"});
        ASSERT_EQ(normal.exit_status, 0);
        std::string error = normal.transcript;
        // Joins the message into one line: "a\nb\n" becomes "a b " and then "a b", as pop_back
        // drops the blank left by the final line break. The transcript must not be empty, since
        // pop_back needs a character.
        std::replace(error.begin(), error.end(), '\n', ' ');
        error.pop_back();
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        // Only a missing launcher adds the second line, because KEL.COM is the one file that is
        // looked for along the PATH.
        const std::string searched =
            c.remove && std::string(c.file) == "KEL.COM"
                ? "kelconf: searched the current directory C:\\KEL and the PATH C:\\TOOLS, "
                  "from --path\n"
                : "";

        const RunResult text = RunShow(drive, "--show");
        EXPECT_EQ(text.exit_status, 1);
        EXPECT_EQ(text.transcript, "");
        EXPECT_EQ(text.errors, "kelconf: " + error + "\n" + searched);

        const RunResult json_run = RunShow(drive, "--show=json");
        EXPECT_EQ(json_run.exit_status, 1);
        EXPECT_EQ(json_run.errors, text.errors);
        // Whole objects are compared, so a key too many fails as well: after an error there are no
        // files, archivers or problems in the output. The outer braces of the drives value make an
        // array, the next ones its single object. The error has neither the "kelconf: " prefix nor
        // the line on where was searched.
        EXPECT_EQ(json::parse(json_run.transcript),
                  (json{{"drives",
                         {{{"letter", "C"},
                           {"folder", fs::canonical(drive.Root('C')).string()},
                           {"read_only", false},
                           {"from", "--drive"}}}},
                        {"path", "C:\\TOOLS"},
                        {"path_from", "--path"},
                        {"current_directory", "C:\\KEL"},
                        {"error", error}}));
    }
}

// Where the PATH that was searched for KEL.COM came from: a configuration line, the option,
// the variable, or nothing.
TEST(ShowRun, AMissingLauncherNamesThePathSearchedAndWhereItCameFrom) {
    // C: holds just an empty WORK folder, so the launcher is missing in all rows and only the
    // searched places differ. The rows together fix the precedence: --path wins over the
    // configuration, and the configuration over KELCONF_PATH.
    TempDrive drive('C');
    drive.MakeFolder("C:\\WORK");
    TempDrive scratch('W');
    const std::string mount = "[autoexec]\nmount c \"" + ProgramHostPath(drive.Root('C')) + "\"\n";
    std::ofstream(scratch.Root('W') / "dosbox.conf") << mount << "c:\ncd \\work\npath c:\\tools\n";
    std::ofstream(scratch.Root('W') / "nopath.conf") << mount;
    const std::string drive_option = "--drive=C=" + ProgramHostPath(drive.Root('C'));
    // An empty --path is still a given one: it replaces the PATH of the configuration and is
    // reported as empty, with "--path" as its origin. Only when no source gives a PATH is
    // path_from null.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string searched;
        json path_from;
    } rows[] = {
        {"a configuration",
         {"--dosbox-conf", "dosbox.conf"},
         {"KELCONF_PATH=C:\\ELSE"},
         "searched the current directory C:\\WORK and the PATH c:\\tools, from dosbox.conf:5",
         "dosbox.conf:5"},
        {"the option over the configuration",
         {"--dosbox-conf", "dosbox.conf", "--path", ""},
         {},
         "searched the current directory C:\\WORK; the PATH from --path is empty",
         "--path"},
        {"the variable",
         {drive_option},
         {"KELCONF_PATH=C:\\ELSE;C:\\"},
         "searched the current directory C:\\ and the PATH C:\\ELSE;C:\\, from KELCONF_PATH",
         "KELCONF_PATH"},
        {"nothing",
         {"--dosbox-conf", "nopath.conf"},
         {},
         "searched the current directory C:\\; no PATH is set (by the emulator configuration, "
         "--path or KELCONF_PATH)",
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows are const, so the option is appended to a copy.
        std::vector<std::string> arguments = row.arguments;
        arguments.push_back("--show=json");

        // The working directory is the scratch folder, which lets the rows name their
        // configuration files without a folder and keeps the reported origin short.
        const RunResult run =
            RunKelconfWith(arguments, scratch.Root('W').string(), "", row.environment);

        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors,
                  "kelconf: KEL.COM not found, must be in the current directory or in your PATH\n"
                  "kelconf: " +
                      row.searched + "\n");
        EXPECT_EQ(json::parse(run.transcript)["path_from"], row.path_from);
    }
}

// A problem is no failure: only the report lists it, and a run of the dialogue says nothing.
TEST(ShowRun, ListsTheProblemsOfTheSettingsWithStatus0) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    // WriteInstallation makes no C:\TOOLS folder, so each program in the settings is missing. The
    // order is the editor, then the two ZIP commands, the three ARJ commands and the PATH folder,
    // seven lines in all, and they must be the last lines of the report.
    const std::string problems =
        "Problems\n"
        "  the program C:\\TOOLS\\Q.COM of the editor command is not found\n"
        "  the program C:\\TOOLS\\UNPACK.EXE of the ZIP extract command is not found\n"
        "  the program C:\\TOOLS\\PACK.EXE of the ZIP file list command is not found\n"
        "  the program C:\\TOOLS\\UNPACK.EXE of the ARJ extract command is not found\n"
        "  the program C:\\TOOLS\\PACK.EXE of the ARJ add file command is not found\n"
        "  the program C:\\TOOLS\\PACK.EXE of the ARJ add directory command is not found\n"
        "  the PATH folder C:\\TOOLS does not exist\n";

    const RunResult text = RunShow(drive);
    const RunResult json_run = RunShow(drive, "--show=json");
    const RunResult dialogue = RunKelconf(drive, "C:\\KEL", "q\n", {.path_variable = "C:\\TOOLS"});

    EXPECT_EQ(text.exit_status, 0);
    EXPECT_EQ(text.errors, "");
    // Without this check a shorter transcript would make the unsigned subtraction below wrap
    // round, and substr would throw.
    ASSERT_GE(text.transcript.size(), problems.size());
    EXPECT_EQ(text.transcript.substr(text.transcript.size() - problems.size()), problems);
    EXPECT_EQ(json_run.exit_status, 0);
    const json shown = json::parse(json_run.transcript);
    ASSERT_EQ(shown["problems"].size(), 7u);
    EXPECT_EQ(shown["problems"][6], "the PATH folder C:\\TOOLS does not exist");
    EXPECT_EQ(dialogue.exit_status, 0);
    EXPECT_EQ(dialogue.errors, "");
}

// Discovery closes each file it read: the first close is the launcher's, the third the
// command file's.
TEST(ShowRun, AFailedReadEndsWithItsDosNumberAndTheRuntimeError) {
    // Both cases end with the same status; the address in the runtime error tells which of the two
    // reads failed.
    const struct {
        const char* fault;
        const char* runtime_error;
    } cases[] = {
        {"close:1:EIO", "Runtime error 162 at 0001:0005.\n"},
        {"close:3:EIO", "Runtime error 162 at 0003:0005.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");

        const RunResult run = RunShow(drive, "--show", FaultEnvironment(c.fault));

        EXPECT_EQ(run.exit_status, 162);
        EXPECT_EQ(run.transcript, "");
        const std::string errors = run.errors;
        // The first line of the errors is skipped and only the rest is pinned. Without any line
        // break find gives npos, npos + 1 is 0, and the whole text is compared. The full errors
        // are printed on a mismatch.
        EXPECT_EQ(errors.substr(errors.find('\n') + 1), c.runtime_error) << errors;
    }
}

}  // namespace

namespace {

// A host folder whose name holds an OSC title, a colour and a byte that is no UTF-8.
class HostileFolder {
  public:
    HostileFolder() {
        // The process number keeps test processes that run side by side apart. A hex escape in a
        // literal runs on as long as hex digits follow, so each one here is followed by a bracket
        // or the end of the literal.
        folder_ = fs::temp_directory_path() / ("kelconf-" + std::to_string(::getpid()) +
                                               "-d\x1b]0;TITLE\a\x1b[31mRED\x1b[0m\xff");
        fs::create_directories(folder_);
        WriteDemoInstallation(folder_ / "KEL", {});
    }
    ~HostileFolder() {
        std::error_code error;
        // The overload with an error code does not throw when something cannot be removed, as an
        // exception leaving a destructor would end the whole test program.
        fs::remove_all(folder_, error);
    }
    // A copy would remove the same folder a second time, or while the other object still needs it.
    HostileFolder(const HostileFolder&) = delete;
    HostileFolder& operator=(const HostileFolder&) = delete;

    const fs::path& path() const {
        return folder_;
    }

  private:
    fs::path folder_;
};

}  // namespace

// Host text never reaches the terminal raw: the report and the notes show every control
// character and every byte that is no UTF-8 escaped, as ls quotes names.
TEST(ShowRun, HostTextNeverControlsTheTerminal) {
    const HostileFolder hostile;
    const std::string drive = "C=" + hostile.path().string();
    // Starts at the "d" because the name before it holds the changing process number. The bell,
    // written \a in the folder's name, must come out as the four characters \x07, and the byte
    // 0xff as \xff.
    const std::string escaped = "d\\x1b]0;TITLE\\x07\\x1b[31mRED\\x1b[0m\\xff";
    const std::string kel = (hostile.path() / "KEL").string();

    const RunResult shown = RunKelconfWith({"--drive", drive, "--show"}, kel, "");
    // Saving makes the program write its notes on standard error, and these name the host folder
    // too.
    const RunResult saved = RunKelconfWith({"--drive", drive}, kel, "s\n");

    EXPECT_EQ(shown.exit_status, 0) << shown.errors;
    EXPECT_EQ(saved.exit_status, 0) << saved.errors;
    for (const std::string* output : {&shown.transcript, &shown.errors, &saved.errors}) {
        EXPECT_EQ(output->find('\x1b'), std::string::npos) << *output;
        EXPECT_EQ(output->find('\xff'), std::string::npos) << *output;
    }
    // The name must really appear in escaped form; output that merely left it out would pass the
    // loop above.
    EXPECT_NE(shown.transcript.find(escaped), std::string::npos) << shown.transcript;
    EXPECT_NE(saved.errors.find(escaped), std::string::npos) << saved.errors;
}
