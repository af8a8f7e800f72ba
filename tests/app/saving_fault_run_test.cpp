#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_environment.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

// Where saving writes: in place, or where the data directory dialogue moved the installation.
enum class Move { kInPlace, kOtherDrive, kSameDrive };

std::string TargetOf(Move move) {
    switch (move) {
        case Move::kOtherDrive:
            return "D:\\NEW\\";
        case Move::kSameDrive:
            return "C:\\NEW\\";
        default:
            return "C:\\KEL\\";
    }
}

// Saving stages the files in this order, then renames them in the same order; the first
// group of a write's location is 2 for an image and 4 for the command file.
constexpr const char* kWriteOrder[] = {"KEL.COM", "KEL.CFG", "MAIN.KEL"};
constexpr int kWriteServices[] = {2, 4, 2};

// The edits change every file: new display options (byte 144 of KEL.COM), and deleting ZIP
// shortens the extension table of MAIN.KEL and drops three lines from KEL.CFG.
constexpr std::string_view kEdits = "d\n3\n2\nn\nt\nN\na\nd\nzip\nm\n";

std::string TypedFor(Move move) {
    std::string typed(kEdits);
    if (move != Move::kInPlace) {
        const std::string target = TargetOf(move);
        typed += "k\n" + target.substr(0, target.size() - 1) + "\n";
    }
    return typed + "s\n";
}

// The demo installation in C:\KEL, started from C:\WORK with C:\KEL on PATH; the folder
// that the installation moves to exists already, so the dialogue asks nothing more.
void PrepareInstallation(TempDrive& drive, Move move) {
    drive.AddDrive('D');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    drive.MakeFolder(TargetOf(move));
}

RunResult RunSave(const TempDrive& drive, Move move, std::vector<std::string> environment = {}) {
    return RunKelconf(drive, "C:\\WORK", TypedFor(move),
                      {.path_variable = "C:\\KEL", .environment = std::move(environment)});
}

// A fault-free save of the same installation with the same answers.
struct SavedInstallation {
    HostTree tree;
    std::string transcript;
};

SavedInstallation SaveWithoutFault(Move move) {
    TempDrive drive('C');
    PrepareInstallation(drive, move);
    const HostTree before = ReadHostTree(drive, "CD");
    const RunResult run = RunSave(drive, move);
    EXPECT_EQ(run.exit_status, 0) << run.transcript << run.errors;
    SavedInstallation saved{ReadHostTree(drive, "CD"), run.transcript};
    for (const char* file : kWriteOrder) {
        const std::string name = TargetOf(move) + file;
        EXPECT_NE(saved.tree[name], before.count(name) ? before.at(name) : HostEntry{})
            << name << " must change, so that its old and new bytes can be told apart";
        if (move != Move::kInPlace) {
            EXPECT_EQ(saved.tree.count(std::string("C:\\KEL\\") + file), 0u)
                << file << " must be erased by a move that succeeds";
        }
    }
    return saved;
}

std::string StateOf(const HostTree& tree, const std::string& name, const HostTree& before,
                    const HostTree& saved) {
    const auto entry = tree.find(name);
    if (entry == tree.end()) {
        return "nothing";
    }
    if (before.count(name) && before.at(name) == entry->second) {
        return "its old state";
    }
    if (saved.count(name) && saved.at(name) == entry->second) {
        return "its new bytes";
    }
    if (entry->second.folder) {
        return "a folder";
    }
    return std::to_string(entry->second.bytes.size()) + " other bytes";
}

// One line for each entry that differs, saying what it holds and what it should hold.
std::vector<std::string> DifferencesBetween(const HostTree& actual, const HostTree& expected,
                                            const HostTree& before, const HostTree& saved) {
    HostTree names = actual;
    names.insert(expected.begin(), expected.end());
    std::vector<std::string> differences;
    for (const auto& [name, entry] : names) {
        const auto found = actual.find(name);
        const auto wanted = expected.find(name);
        if (found == actual.end() || wanted == expected.end() || found->second != wanted->second) {
            differences.push_back(name + ": " + StateOf(actual, name, before, saved) +
                                  " where there should be " +
                                  StateOf(expected, name, before, saved));
        }
    }
    return differences;
}

// How a run should end: saved (status 0), or with a fatal failure that leaves every entry
// on every drive as it was, without a temporary file; a failure while loading comes before
// the menu.
struct Outcome {
    int status = 0;
    std::string location;
    bool loaded = true;
};

std::string FailureLine(int status, const std::string& location) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %s.\n", status, location.c_str());
    return line;
}

void ExpectOutcome(const TempDrive& drive, const RunResult& run, const HostTree& before,
                   const SavedInstallation& saved, const Outcome& outcome) {
    EXPECT_EQ(run.exit_status, outcome.status);
    HostTree expected = saved.tree;
    std::string transcript = saved.transcript;
    if (outcome.status != 0) {
        expected = before;
        transcript =
            (outcome.loaded ? transcript : "") + FailureLine(outcome.status, outcome.location);
    }
    EXPECT_EQ(run.transcript, transcript);
    EXPECT_EQ(DifferencesBetween(ReadHostTree(drive, "CD"), expected, before, saved.tree),
              std::vector<std::string>{});
}

// A host call that fails while the files are saved, counted only on the new files that the
// program stages for itself (".kelconf-*.new.*": the new file of each installation file)
// or on the folder written to. The first counted call fails for KEL.COM, the first file in the
// folder; for each next file of the write order the next call fails. A call made once for
// the whole set fails only at the first call.
struct InjectedFault {
    const char* function;
    const char* error_name;
    bool each_file;    // counted on the new files, else on the folder
    int error_number;  // 0: the failure is ignored and the save completes
    int step;          // the second group of the location
    const char* note;  // on standard error, %s the file in DOS and host form; null when saved
    // The files before the one that fails were already replaced, and are put back: the
    // note says so on a line of its own.
    bool after_renames = false;
};

// The counted calls of saving: staging each file makes one create, one write, one flush
// and one close; then each file is renamed over its target; then the folder is flushed
// and closed.
constexpr InjectedFault kInjectedFaults[] = {
    // no room for the new file
    {"open", "ENOSPC", true, 101, 1, "cannot open %s for writing: No space left on device"},
    // a folder that may not be written to
    {"open", "EACCES", true, 5, 1, "cannot open %s for writing: Permission denied"},
    // a full disk
    {"write", "ENOSPC", true, 101, 3, "cannot write %s: No space left on device"},
    // a device error
    {"write", "EIO", true, 162, 3, "cannot write %s: Input/output error"},
    // the disk found full when the file is flushed
    {"fsync", "ENOSPC", true, 101, 4, "cannot flush %s to disk: No space left on device"},
    // the file's flush
    {"fsync", "EIO", true, 162, 4, "cannot flush %s to disk: Input/output error"},
    // the new file's close
    {"close", "EIO", true, 162, 5, "cannot close %s after writing: Input/output error"},
    // a target that may not be replaced
    {"rename", "EACCES", true, 5, 6, "cannot rename the new file over %s: Permission denied", true},
    // no room in the folder for the new name
    {"rename", "ENOSPC", true, 101, 6,
     "cannot rename the new file over %s: No space left on device", true},
    // the folder's flush, after every rename: told of the first file in the folder
    {"fsync", "EIO", false, 162, 4, "cannot flush %s to disk: Input/output error", true},
    // the folder's close, after its flush: ignored
    {"close", "EIO", false, 0, 0, nullptr},
};

// The last name of the folder that saving writes to: KEL or NEW.
std::string FolderNameOf(Move move) {
    std::string folder = TargetOf(move);
    folder.pop_back();
    return folder.substr(folder.rfind('\\') + 1);
}

// The note on standard error after a failure: the format's %s becomes the file in DOS and
// host form. After a save, only its first words are checked here.
std::string NoteOn(const TempDrive& drive, const char* format, const std::string& file,
                   bool put_back = false) {
    if (format == nullptr) {
        return "kelconf: saved ";
    }
    const std::string line = std::string("kelconf: ") + format + "\n";
    const std::size_t at = line.find("%s");
    return line.substr(0, at) + file + " (" + drive.Host(file).string() + ")" +
           line.substr(at + 2) +
           (put_back ? "kelconf: the files already replaced were put back as they were\n" : "");
}

void ExpectNote(const std::string& errors, const std::string& note) {
    if (note.back() == '\n') {
        EXPECT_EQ(errors, note);
    } else {
        EXPECT_EQ(errors.substr(0, note.size()), note) << errors;
    }
}

void ExpectEveryInjectedFaultHandled(Move move) {
    const SavedInstallation saved = SaveWithoutFault(move);
    for (const InjectedFault& fault : kInjectedFaults) {
        for (int file = 0; file < (fault.each_file ? 3 : 1); ++file) {
            const int call = 1 + file;
            const std::string fault_setting =
                std::string(fault.function) + ":" + std::to_string(call) + ":" + fault.error_name +
                ":" + (fault.each_file ? ".kelconf-*.new.*" : FolderNameOf(move));
            SCOPED_TRACE(TargetOf(move) + kWriteOrder[file] + ", " + fault_setting);
            TempDrive drive('C');
            PrepareInstallation(drive, move);
            const HostTree before = ReadHostTree(drive, "CD");

            const RunResult run = RunSave(drive, move, FaultEnvironment(fault_setting));

            ExpectNote(run.errors,
                       std::string("kelconf test fault: ") + fault.function + " " +
                           std::to_string(call) + " fails with " + fault.error_name + "\n" +
                           NoteOn(drive, fault.note, TargetOf(move) + kWriteOrder[file],
                                  fault.after_renames && (file > 0 || !fault.each_file)));
            char location[16];
            std::snprintf(location, sizeof location, "%04X:%04X", kWriteServices[file], fault.step);
            ExpectOutcome(drive, run, before, saved, {fault.error_number, location});
        }
    }
}

TEST(SavingFaults, AFailedHostCallInPlaceLeavesEveryOldFile) {
    ExpectEveryInjectedFaultHandled(Move::kInPlace);
}

TEST(SavingFaults, AFailedHostCallWhileMovingToAnotherDriveLeavesEveryOldFile) {
    ExpectEveryInjectedFaultHandled(Move::kOtherDrive);
}

TEST(SavingFaults, AFailedHostCallWhileMovingOnTheSameDriveLeavesEveryOldFile) {
    ExpectEveryInjectedFaultHandled(Move::kSameDrive);
}

// Something at the place of an installation file that stops it being written.
enum class Obstacle { kReadOnlyFile, kFolder };

void PlaceObstacle(const TempDrive& drive, const std::string& name, Obstacle obstacle) {
    if (obstacle == Obstacle::kFolder) {
        drive.MakeFolder(name);
        return;
    }
    if (!drive.Exists(name)) {
        drive.WriteFile(name, "an old " + name);
    }
    ::chmod(drive.Host(name).c_str(), 0444);
}

struct ObstacleCase {
    const char* file;
    Obstacle obstacle;
    Outcome outcome;
    const char* note;  // as in InjectedFault
};

void ExpectObstacleHandled(Move move, const ObstacleCase& row, const SavedInstallation& saved) {
    const std::string name = TargetOf(move) + row.file;
    SCOPED_TRACE(name + (row.obstacle == Obstacle::kFolder ? " is a folder" : " is read-only"));
    TempDrive drive('C');
    PrepareInstallation(drive, move);
    PlaceObstacle(drive, name, row.obstacle);
    const HostTree before = ReadHostTree(drive, "CD");

    const RunResult run = RunSave(drive, move);

    ExpectNote(run.errors, NoteOn(drive, row.note, name));
    ExpectOutcome(drive, run, before, saved, row.outcome);
}

TEST(SavingFaults, AReadOnlyFileInPlaceIsRefusedWhereItIsOpened) {
    // The images are opened for writing when they are loaded, so a read-only one ends the
    // program before the menu; the command file is only read, and saving finds it
    // read-only before it writes anything.
    const ObstacleCase cases[] = {
        {"KEL.COM",
         Obstacle::kReadOnlyFile,
         {5, "0001:0001", false},
         "cannot open %s for reading: it is read-only"},
        {"MAIN.KEL",
         Obstacle::kReadOnlyFile,
         {5, "0001:0001", false},
         "cannot open %s for reading: it is read-only"},
        {"KEL.CFG",
         Obstacle::kReadOnlyFile,
         {5, "0004:0001"},
         "cannot open %s for writing: it is read-only"},
    };
    const SavedInstallation saved = SaveWithoutFault(Move::kInPlace);
    for (const ObstacleCase& row : cases) {
        ExpectObstacleHandled(Move::kInPlace, row, saved);
    }
}

// Each obstacle is found before anything is written, whichever file it stops.
TEST(SavingFaults, AReadOnlyFileOrAFolderAtTheNewPlaceStopsTheMoveBeforeAnyWrite) {
    const ObstacleCase cases[] = {
        {"KEL.COM",
         Obstacle::kReadOnlyFile,
         {5, "0002:0001"},
         "cannot open %s for writing: it is read-only"},
        {"KEL.CFG",
         Obstacle::kReadOnlyFile,
         {5, "0004:0001"},
         "cannot open %s for writing: it is read-only"},
        // its read-only attribute is cleared
        {"MAIN.KEL", Obstacle::kReadOnlyFile, {}, nullptr},
        {"KEL.COM",
         Obstacle::kFolder,
         {5, "0002:0001"},
         "cannot open %s for writing: a folder is in the way"},
        {"KEL.CFG",
         Obstacle::kFolder,
         {5, "0004:0001"},
         "cannot open %s for writing: a folder is in the way"},
        {"MAIN.KEL",
         Obstacle::kFolder,
         {5, "0002:0001"},
         "cannot open %s for writing: a folder is in the way"},
    };
    for (const Move move : {Move::kOtherDrive, Move::kSameDrive}) {
        const SavedInstallation saved = SaveWithoutFault(move);
        for (const ObstacleCase& row : cases) {
            ExpectObstacleHandled(move, row, saved);
        }
    }
}

}  // namespace
