// The notes on standard error after the program's end, from whole runs in stream mode:
// the transcript and the status stay as they are, and --quiet leaves the notes out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
                    "kelconf: --path sets PATH to C:\\BIN;C:\\KEL: change C:\\BIN to D:\\NEW\n"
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

namespace {

namespace fs = std::filesystem;

const std::string kSavedIn = "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in ";
const std::string kRescanLine =
    "kelconf: an emulator that caches folder listings must rescan them first (in DOSBox: "
    "RESCAN)\n";

// The installation in C:\KEL and a C:\UTILS beside it; C:\APPS is made in the dialogue.
struct MovedInstallation {
    MovedInstallation() {
        WriteInstallation(drive, "C:\\KEL");
        drive.MakeFolder("C:\\UTILS");
    }
    // The notes of a move to C:\APPS\KEL up to the PATH's line, then the edits, then RESCAN.
    std::string MoveNotes(const std::string& edits) const {
        return kSavedIn + Folder(drive, "C:\\APPS\\KEL") +
               "\nkelconf: erased the old KEL.COM, MAIN.KEL " + "and KEL.CFG in " +
               Folder(drive, "C:\\KEL") + "\nkelconf: KEL now starts from " +
               Folder(drive, "C:\\APPS\\KEL") +
               ", which the DOS PATH (or the emulator's autoexec) must name\n" + edits +
               kRescanLine;
    }

    TempDrive drive{'C'};
    TempDrive scratch{'W'};
    fs::path work = scratch.Root('W');
};

constexpr const char* kMoveToApps = "k\nC:\\APPS\ny\nk\nC:\\APPS\\KEL\ny\ns\n";

}  // namespace

// The lines of the configuration are named, never written: each PATH that names the old
// folder and each CD that leads there; a PATH given by option or variable says so.
TEST(RunNotes, AfterAMoveNameWhatStillNamesTheOldFolder) {
    struct Row {
        const char* name;
        std::string autoexec;  // empty: --drive, with the PATH given as environment says
        std::vector<std::string> environment;
        std::string edits;
    };
    const Row rows[] = {
        {"a configuration's PATH and CD",
         "c:\ncd \\kel\nset path=C:\\UTILS;C:\\KEL\n",
         {},
         "kelconf: dosbox.conf:5 sets PATH to C:\\UTILS;C:\\KEL: change C:\\KEL to C:\\APPS\\KEL\n"
         "kelconf: dosbox.conf:4 cd \\kel leads to C:\\KEL: change it to lead to "
         "C:\\APPS\\KEL\n"},
        {"an entry as written, and a CD that leads elsewhere",
         "c:\ncd \\utils\npath c:\\utils;c:\\kel\\\n",
         {},
         "kelconf: dosbox.conf:5 sets PATH to c:\\utils;c:\\kel\\: change c:\\kel\\ to "
         "C:\\APPS\\KEL\n"},
        {"a PATH that names the new folder already", "path c:\\kel;c:\\apps\\kel\n", {}, ""},
        {"KELCONF_PATH",
         "",
         {"KELCONF_PATH=C:\\UTILS;C:\\KEL"},
         "kelconf: KELCONF_PATH sets PATH to C:\\UTILS;C:\\KEL: change C:\\KEL to "
         "C:\\APPS\\KEL\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovedInstallation installation;
        const std::string configuration = "[autoexec]\nmount c \"" +
                                          ProgramHostPath(installation.drive.Root('C')) + "\"\n" +
                                          row.autoexec;
        std::ofstream(installation.work / "dosbox.conf", std::ios::binary) << configuration;
        const std::vector<std::string> arguments =
            row.autoexec.empty()
                ? std::vector<std::string>{"--drive",
                                           "C=" + ProgramHostPath(installation.drive.Root('C'))}
                : std::vector<std::string>{"--dosbox-conf", "dosbox.conf"};

        const RunResult run =
            RunKelconfWith(arguments, installation.work.string(), kMoveToApps, row.environment);

        EXPECT_EQ(run.exit_status, 0) << run.transcript;
        EXPECT_EQ(run.errors, installation.MoveNotes(row.edits));
        EXPECT_EQ(ReadFolderBytes(installation.scratch, "W:\\").at("dosbox.conf"),
                  std::vector<std::uint8_t>(configuration.begin(), configuration.end()));
        // The dialogue is the one that a run with --drive and --path shows.
        MovedInstallation plain;
        EXPECT_EQ(run.transcript,
                  RunKelconf(plain.drive, "C:\\KEL", kMoveToApps, {.path_variable = "C:\\KEL"})
                      .transcript);
    }
}

// c:\kel\, \KEL and . name the folder the files came from: they are rewritten in place,
// and nothing is said of a move. A launcher that the dialogue brings into the KEL directory
// from another folder is moved, and the PATH that names that directory already needs no
// change.
TEST(RunNotes, OnlyAFolderThatChangedIsAMove) {
    const struct {
        const char* name;
        std::string typed;
        bool launcher_in_bin;
    } rows[] = {
        {"another case and a last backslash", "k\nc:\\kel\\\ns\n", false},
        {"from the root", "k\n\\KEL\ns\n", false},
        {"the current directory", "k\n.\ns\n", false},
        {"the launcher from C:\\BIN", "k\n.\ns\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        if (row.launcher_in_bin) {
            MoveLauncherToBin(drive);
        }

        const RunResult run =
            RunKelconf(drive, "C:\\KEL", row.typed, {.path_variable = "C:\\BIN;C:\\KEL"});

        EXPECT_EQ(run.exit_status, 0) << run.transcript;
        const std::string saved = kSavedIn + Folder(drive, "C:\\KEL") + "\n";
        EXPECT_EQ(run.errors,
                  row.launcher_in_bin
                      ? saved + "kelconf: erased the old KEL.COM in " + Folder(drive, "C:\\BIN") +
                            "\nkelconf: KEL now starts from " + Folder(drive, "C:\\KEL") +
                            ", which the DOS PATH (or the emulator's autoexec) "
                            "must name\n" +
                            kRescanLine
                      : saved);
    }
}
