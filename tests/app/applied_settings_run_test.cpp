/*
 * Runs the kelconf program on demo installations in temporary drives and checks what applying a
 * JSON document changes, prints and returns as its exit status. A document is either the report of
 * an installation or written by hand, and reaches --apply - as typed input. Settings, host tree or
 * messages are then compared with the expected ones. Tests that close or redirect a standard
 * stream start the program through a shell instead and are skipped for a Windows program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "demo_installation.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Expected on standard error when a whole report is applied, since a report holds these keys. The
// documents written by hand below have none of them and expect no such note.
constexpr const char* kHostKeysNote =
    "kelconf: --apply -: drives, path, current_directory, files and problems describe the host, "
    "not the installation, and are passed over\n";

// The demo installation in C:\KEL with its tools in C:\TOOLS, both on the PATH, and the
// program started in C:\WORK.
struct Installation {
    explicit Installation(const DemoOptions& demo = {}) {
        WriteInstallation(drive, "C:\\KEL", demo);
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
    }
    RunOptions Options(std::vector<std::string> arguments) const {
        return {.path_variable = "C:\\TOOLS;C:\\KEL", .extra_arguments = std::move(arguments)};
    }
    RunResult Run(std::vector<std::string> arguments, std::string_view typed = "") const {
        return RunKelconf(drive, "C:\\WORK", typed, Options(std::move(arguments)));
    }
    std::string Report() const {
        const RunResult run = Run({"--show=json"});
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. After a failure the transcript is still returned, and the error text is in
        // the message.
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        return run.transcript;
    }
    // What --show=json says of the installation, without what describes the host.
    json Settings() const {
        json settings = json::parse(Report());
        // The key problems stays in, although the host note lists it too, so a difference there
        // still fails a comparison of two installations.
        for (const char* key : {"drives", "path", "current_directory", "files"}) {
            settings.erase(key);
        }
        return settings;
    }
    HostTree Tree() const {
        return ReadHostTree(drive, "C");
    }

    TempDrive drive{'C'};
};

// The write times of the three files that a save names in its message. They reveal a file that was
// rewritten with the same bytes. last_write_time throws if one of the files is missing.
std::map<std::string, fs::file_time_type> WriteTimes(const Installation& installation) {
    std::map<std::string, fs::file_time_type> times;
    for (const char* name : {"KEL.COM", "MAIN.KEL", "KEL.CFG"}) {
        times[name] = fs::last_write_time(installation.drive.Host(std::string("C:\\KEL\\") + name));
    }
    return times;
}

// The report applied to the installation it came from writes nothing, even where a program it
// names is gone and where the stored bytes are ones that no typed value gives.
TEST(AppliedSettingsRun, AReportAppliedToItsOwnInstallationWritesNothing) {
    DemoOptions odd;
    odd.display_options = 0xCC;       // sort order 6, bit 7
    odd.extensions = {"zip", "ARJ"};  // a slot in small letters
    odd.editor = "c:\\tools\\q.com";  // no blank, small letters
    // Three command lines for each extension, so the first three belong to zip and the last three
    // to ARJ. Typed words such as filename and file are stored as the bytes 9D and 9F, so a line
    // that holds the plain word is one that typing would not give.
    odd.command_lines = {
        "C:\\TOOLS\\UNPACK.EXE x file \x9F", "C:\\FILES\\PACK.EXE a filename", "", "unpack topath",
        "C:\\TOOLS\\PACK.EXE \x9D\x9D",      "C:\\TOOLS\\PACK.EXE -r"};
    for (const DemoOptions& demo : {DemoOptions{}, odd}) {
        SCOPED_TRACE(demo.editor);
        Installation installation(demo);
        const std::string report = installation.Report();
        // The tools go after the report is taken, so the report still names them, and before the
        // tree is read, so their removal does not count as a change made by the run.
        for (const char* tool : {"UNPACK.EXE", "PACK.EXE", "Q.COM"}) {
            fs::remove(installation.drive.Host(std::string("C:\\TOOLS\\") + tool));
        }
        const HostTree before = installation.Tree();
        const auto times = WriteTimes(installation);

        const RunResult run = installation.Run({"--apply", "-"}, report);

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.transcript, "");
        EXPECT_EQ(run.errors, std::string(kHostKeysNote) + "kelconf: nothing to change\n");
        EXPECT_EQ(installation.Tree(), before);
        EXPECT_EQ(WriteTimes(installation), times);
    }
}

// Installation a is changed through --set, b starts with other extensions, another editor and
// other options, and the report of a must make both describe the same settings.
TEST(AppliedSettingsRun, AnotherInstallationTakesTheSettingsOfTheReport) {
    Installation a;
    ASSERT_EQ(
        a.Run({"--quiet", "--set", "colours.normal_text=1", "--set", "editor=q -x", "--set",
               "display_options.value=200", "--set", "archivers.cab.extract=unpack e", "--set",
               "archivers.cab.second=pack m", "--set", "archivers.zip.second=pack -l @list"})
            .exit_status,
        0);
    DemoOptions other;
    other.display_options = 0x02;
    other.extensions = {"LZH", "ARJ", "RAR"};
    other.editor = "C:\\TOOLS\\UNPACK.EXE -e";
    Installation b(other);
    // Without a difference at the start, the equality at the end would prove nothing.
    ASSERT_NE(b.Settings(), a.Settings());

    const RunResult run = b.Run({"--apply", "-"}, a.Report());

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors,
              kHostKeysNote +
                  std::string("kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ (") +
                  ProgramHostPath(b.drive.Host("C:\\KEL")) + ")\n");
    EXPECT_EQ(b.Settings(), a.Settings());
}

// --apply comes first, then each --set in order; a document's KEL directory is changed into
// before its editor is searched.
TEST(AppliedSettingsRun, TheDocumentComesBeforeTheSetsAndItsDirectoryBeforeItsEditor) {
    Installation installation;
    // A second copy of the tools, so that the editor's path tells where it was found. C:\LOCAL is
    // not on the PATH, so a search made before the change of directory would give C:\TOOLS\Q.COM.
    WriteDemoTools(installation.drive.Host("C:\\LOCAL"));
    const std::string document = R"({"kel_directory": "C:\\LOCAL", "editor": "q",
        "colours": [{"name": "bright text", "value": 1}, {"name": "normal text", "value": "$10"}],
        "display_options": {"hidden": false}})";

    const RunResult run =
        installation.Run({"--set", "colours.bright_text=2", "--apply", "-", "--quiet"}, document);

    ASSERT_EQ(run.exit_status, 0) << run.errors;
    // Started in C:\LOCAL with C:\KEL off the PATH, so the report must describe what was saved in
    // the new directory.
    const RunResult shown =
        RunKelconf(installation.drive, "C:\\LOCAL", "",
                   {.path_variable = "C:\\TOOLS", .extra_arguments = {"--show=json"}});
    const json settings = json::parse(shown.transcript);
    EXPECT_EQ(settings["kel_directory"], "C:\\LOCAL\\");
    // An editor given without arguments is kept with a blank after its name.
    EXPECT_EQ(settings["editor"], "C:\\LOCAL\\Q.COM ");
    // "$10" is hexadecimal, so normal text becomes 16.
    EXPECT_EQ(settings["colours"][0]["value"], 16);
    // Bright text gets 1 from the document and then 2 from --set, although --set stands first on
    // the command line.
    EXPECT_EQ(settings["colours"][4]["value"], 2);
    // The demo's value is 37, as the first case of the next test shows. Turning hidden off takes
    // 32 away and leaves 5.
    EXPECT_EQ(settings["display_options"]["value"], 5);
}

TEST(AppliedSettingsRun, ADocumentThatDisagreesOrCannotBeReadChangesNothing) {
    // The cases share one installation and the tree is compared once, after the last run, so a
    // case that wrote something would also disturb those after it.
    Installation installation;
    const HostTree before = installation.Tree();
    // The first document agrees with the demo settings and ends with 0. Status 65 is for a value
    // that contradicts another or cannot be used, 64 for an unknown name or key and for text that
    // is not JSON. The rar and lzh case shows that one run reports more than one problem.
    const struct {
        std::string document;
        int status;
        std::string errors;
    } cases[] = {
        {R"({"display_options": {"value": 37, "sort": "size", "columns": 4, "time": "no"}})", 0,
         "kelconf: nothing to change\n"},
        {R"({"display_options": {"value": 37, "sort": "name", "hidden": "y"}})", 65,
         "kelconf: --apply -: display_options.sort=name: disagrees with "
         "display_options.value=37\n"},
        {R"({"archivers": [{"extension": "ARJ", "file_list": true}]})", 65,
         "kelconf: --apply -: archivers.ARJ.file_list=true: disagrees with "
         "archivers.ARJ.third=C:\\TOOLS\\PACK.EXE a -r filename file\n"},
        {R"({"archivers": [{"extension": "ZIP", "file_list": false}]})", 65,
         "kelconf: --apply -: archivers.ZIP.file_list=false: disagrees with an empty "
         "archivers.ZIP.third\n"},
        {R"({"archivers": [{"extension": "rar", "second": "pack"}, {"extension": "lzh"}]})", 65,
         "kelconf: --apply -: archivers.rar: a new extension needs its extract\n"
         "kelconf: --apply -: archivers.lzh: a new extension needs its extract and second\n"},
        {R"({"archivers": [{"extension": "ZIP", "extract": "nothere x"}]})", 65,
         "kelconf: --apply -: archivers.ZIP.extract=nothere x: program not found\n"},
        {R"({"archivers": []})", 65,
         "kelconf: --apply -: archivers: The table holds 1 to 10 extensions, not 0\n"},
        {R"({"archivers": [{"extension": "ZIPS"}]})", 65,
         "kelconf: --apply -: archivers[0].extension=ZIPS: an extension has one to three "
         "characters of code page 437\n"},
        {R"({"colours": [{"name": "normal text", "value": "1e3"}]})", 65,
         "kelconf: --apply -: colours.normal_text=1e3: not a number\n"},
        {R"({"colours": [{"name": "pink", "value": 1}]})", 64,
         "kelconf: --apply -: colours[0].name: no colour is named \"pink\"\n"},
        {R"({"kel_directory": "C:\\KEL\\", "editors": "q"})", 64,
         "kelconf: --apply -: editors: no such key\n"},
        {"{\"editor\": \"q\"", 64,
         "kelconf: --apply -: not JSON: parse error at line 1, column 15: syntax error while "
         "parsing object - unexpected end of input; expected '}'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const RunResult run = installation.Run({"--apply", "-"}, c.document);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.transcript, "");
        EXPECT_EQ(run.errors, c.errors);
    }

    // A document file that cannot be opened also ends with 64, and the reason is worded as the
    // host of the program words it.
    const RunResult missing = installation.Run({"--apply", "nothere.json"});
    EXPECT_EQ(missing.exit_status, 64);
    EXPECT_EQ(missing.errors,
              std::string("kelconf: --apply nothere.json: cannot read it: ") +
                  (kProgramRunsOnWindows ? "File not found" : "No such file or directory") + "\n");
    EXPECT_EQ(installation.Tree(), before);
}

// Inside single quotes the shell takes each character literally, except the quote itself. That one
// is written by closing the quotes, adding an escaped quote and opening them again, so it's
// becomes 'it'\''s'.
std::string QuotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ReadText(const fs::path& file) {
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program started as a shell starts it with the redirections given, as "<&-" (without a
// standard input at all) or ">/dev/full"; what it writes to its standard output and error
// that the redirections leave alone goes to files.
RunResult RunFromShell(const Installation& installation, std::vector<std::string> arguments,
                       const std::string& redirections) {
    // The output files lie on a drive of their own, outside the installation's folders.
    const TempDrive scratch('Z');
    const fs::path out = scratch.Root('Z') / "out";
    const fs::path errors = scratch.Root('Z') / "errors";
    // The program does not start if cd fails. With exec it takes the shell's place, so the status
    // below is its own.
    std::string command = "cd " + QuotedForShell(installation.drive.Host("C:\\WORK").string()) +
                          " && exec " + QuotedForShell(KELCONF_PROGRAM);
    for (const std::string& argument :
         KelconfArguments(installation.drive, installation.Options(std::move(arguments)))) {
        command += " " + QuotedForShell(argument);
    }
    // The shell applies redirections from left to right, so the caller's come last and win. With
    // ">/dev/full" the out file is still created but stays empty.
    command += " >" + QuotedForShell(out.string()) + " 2>" + QuotedForShell(errors.string()) + " " +
               redirections;
    const int status = std::system(command.c_str());
    // -1 marks a run that did not exit normally, such as one ended by a signal. std::system has
    // waited for the program, so both files are complete when they are read.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(errors)};
}

RunResult RunWithInputClosed(const Installation& installation, std::vector<std::string> arguments) {
    return RunFromShell(installation, std::move(arguments), "<&-");
}

TEST(AppliedSettingsRun, EveryOptionButApplyingStandardInputWorksWithItClosed) {
    SKIP_FOR_WINDOWS_PROGRAM("the shell closes the standard input of a POSIX program");
    Installation installation;

    const RunResult get = RunWithInputClosed(installation, {"--get", "display_options.sort"});
    EXPECT_EQ(get.exit_status, 0);
    EXPECT_EQ(get.transcript, "size\n");
    const RunResult dry = RunWithInputClosed(installation, {"--dry-run", "--set", "editor=q -x"});
    EXPECT_EQ(dry.exit_status, 0);
    // The line feed before the plus sign ties the match to the start of a line within the longer
    // report.
    EXPECT_NE(dry.transcript.find("\n+Editor: C:\\TOOLS\\Q.COM -x\n"), std::string::npos);
    const RunResult set = RunWithInputClosed(installation, {"--set", "editor=q -x", "--quiet"});
    EXPECT_EQ(set.exit_status, 0);
    EXPECT_EQ(set.errors, "");
    // Read back by an ordinary run, to show that the save made without a standard input took
    // effect.
    EXPECT_EQ(installation.Run({"--get", "editor"}).transcript, "C:\\TOOLS\\Q.COM -x\n");

    // Here standard input is really needed, and reading the closed descriptor fails with the
    // host's reason.
    const RunResult apply = RunWithInputClosed(installation, {"--apply", "-"});
    EXPECT_EQ(apply.exit_status, 64);
    EXPECT_EQ(apply.errors,
              "kelconf: --apply -: cannot read standard input: Bad file descriptor\n");
}

// Only --get and --dry-run have a report; a save writes nothing to standard output, and a
// standard output that takes nothing does not fail it.
TEST(AppliedSettingsRun, AReportThatCannotBeWrittenEndsWith74) {
    SKIP_FOR_WINDOWS_PROGRAM("the shell redirects a POSIX program to /dev/full");
    Installation installation;

    // Each write to /dev/full fails as on a full disk, which gives the reason in the message. Both
    // option sets print a report, so both must end with 74.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--get", "editor"},
          std::vector<std::string>{"--dry-run", "--set", "editor=q -x"}}) {
        SCOPED_TRACE(arguments.front());
        const RunResult run = RunFromShell(installation, arguments, ">/dev/full");
        EXPECT_EQ(run.exit_status, 74);
        EXPECT_EQ(run.errors, "kelconf: cannot write the report: No space left on device\n");
    }
    const RunResult saved =
        RunFromShell(installation, {"--set", "editor=q -x", "--quiet"}, ">/dev/full");
    EXPECT_EQ(saved.exit_status, 0);
    EXPECT_EQ(saved.errors, "");
    // The exit status alone would not show that the setting was stored, so it is read back.
    EXPECT_EQ(installation.Run({"--get", "editor"}).transcript, "C:\\TOOLS\\Q.COM -x\n");
}

}  // namespace
