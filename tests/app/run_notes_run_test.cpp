// The notes on standard error after the program's end, from whole runs in stream mode:
// the transcript and the status stay as they are, and --quiet leaves the notes out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/installation_fixture.h"
#include "support/run_kelconf.h"

namespace {

// "C:\KEL\ (/tmp/.../KEL)": a DOS folder, with its last backslash, and its host folder.
std::string Folder(const TempDrive& drive, const std::string& dos) {
    return dos + "\\ (" + ProgramHostPath(drive.Host(dos)) + ")";
}

struct NotedRun {
    const char* name;
    std::function<void(TempDrive&)> prepare;
    std::string typed;
    int exit_status;
    std::function<std::string(const TempDrive&)> notes;
};

// Runs the answers from C:\WORK with C:\BIN;C:\KEL as PATH, then again with --quiet on
// a fresh installation.
void ExpectNotesUnlessQuiet(const NotedRun& row) {
    SCOPED_TRACE(row.name);
    RunResult runs[2];
    for (const bool quiet : {false, true}) {
        TempDrive drive('C');
        drive.AddDrive('D');
        drive.MakeFolder("C:\\WORK");
        WriteInstallation(drive, "C:\\KEL");
        row.prepare(drive);
        RunOptions options{.path_variable = "C:\\BIN;C:\\KEL"};
        if (quiet) {
            options.extra_arguments.push_back("--quiet");
        }
        RunResult& run = runs[quiet ? 1 : 0];
        run = RunKelconf(drive, "C:\\WORK", row.typed, options);
        EXPECT_EQ(run.exit_status, row.exit_status) << run.transcript;
        EXPECT_EQ(run.errors, quiet ? "" : row.notes(drive));
    }
    EXPECT_EQ(runs[1].transcript, runs[0].transcript);
}

void MoveLauncherToBin(TempDrive& drive) {
    drive.MakeFolder("C:\\BIN");
    std::filesystem::rename(drive.Host("C:\\KEL\\KEL.COM"), drive.Host("C:\\BIN\\KEL.COM"));
}

}  // namespace

TEST(RunNotes, SayWhatTheRunDidOnceItHasEnded) {
    const NotedRun rows[] = {
        {"quit", [](TempDrive&) {}, "q\n", 0, [](const TempDrive&) { return std::string(); }},
        {"save in place", [](TempDrive&) {}, "s\n", 0,
         [](const TempDrive& drive) {
             return "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in " + Folder(drive, "C:\\KEL") +
                    "\n";
         }},
        {"save with the launcher found in another folder", MoveLauncherToBin, "s\n", 0,
         [](const TempDrive& drive) {
             return "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in " + Folder(drive, "C:\\KEL") +
                    "\nkelconf: KEL.COM was found in " + Folder(drive, "C:\\BIN") +
                    ", and the copy there still holds the old settings\n";
         }},
        {"a move, which erases the launcher of another folder too",
         [](TempDrive& drive) {
             MoveLauncherToBin(drive);
             drive.MakeFolder("D:\\NEW");
         },
         "k\nd:\\new\ns\n", 0,
         [](const TempDrive& drive) {
             return "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in " + Folder(drive, "D:\\NEW") +
                    "\nkelconf: erased the old KEL.COM in " + Folder(drive, "C:\\BIN") +
                    "\nkelconf: erased the old MAIN.KEL and KEL.CFG in " +
                    Folder(drive, "C:\\KEL") + "\nkelconf: KEL now starts from " +
                    Folder(drive, "D:\\NEW") +
                    ", which the DOS PATH (or the emulator's autoexec) must name\n"
                    "kelconf: an emulator that caches folder listings must rescan them first "
                    "(in DOSBox: RESCAN)\n";
         }},
        {"the end of input", [](TempDrive&) {}, "", 255,
         [](const TempDrive&) { return std::string("kelconf: end of input\n"); }},
        {"a failed read",
         [](TempDrive& drive) { ::chmod(drive.Host("C:\\KEL\\MAIN.KEL").c_str(), 0444); }, "s\n", 5,
         [](const TempDrive& drive) {
             return "kelconf: cannot open C:\\KEL\\MAIN.KEL (" +
                    ProgramHostPath(drive.Host("C:\\KEL\\MAIN.KEL")) +
                    ") for reading: it is read-only\n";
         }},
    };
    for (const NotedRun& row : rows) {
        ExpectNotesUnlessQuiet(row);
    }
}
