// A save ended at every step of the way, through the fault library: the next run finds an
// installation of one generation, all old or all new, and nothing left beside it, and says
// what it put right. A request to end the program lets the save finish first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fault_environment.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

constexpr int kCrashStatus = 99;  // of a run that the fault library ended
constexpr int kMostSteps = 400;
// New display options, then save: all three files are written.
constexpr const char* kChangeOptionsAndSave = "d\n3\n2\nn\nt\nN\ns\n";

enum class Move { kInPlace, kSameDrive, kOtherDrive };

std::string TargetOf(Move move) {
    switch (move) {
        case Move::kSameDrive:
            return "C:\\NEW";
        case Move::kOtherDrive:
            return "D:\\NEW";
        default:
            return "C:\\KEL";
    }
}

const char* NameOf(Move move) {
    switch (move) {
        case Move::kSameDrive:
            return "a move on the same drive";
        case Move::kOtherDrive:
            return "a move to another drive";
        default:
            return "in place";
    }
}

// Every file changes: new display options, and ZIP deleted from MAIN.KEL and KEL.CFG.
std::string TypedFor(Move move) {
    std::string typed = "d\n3\n2\nn\nt\nN\na\nd\nzip\nm\n";
    if (move != Move::kInPlace) {
        typed += "k\n" + TargetOf(move) + "\n";
    }
    return typed + "s\n";
}

// The demo installation in C:\KEL, started from C:\WORK; a move's folder is there already.
void Prepare(TempDrive& drive, Move move) {
    drive.AddDrive('D');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    if (move != Move::kInPlace) {
        drive.MakeFolder(TargetOf(move));
    }
}

RunResult RunSave(const TempDrive& drive, Move move, std::vector<std::string> environment) {
    return RunKelconf(drive, "C:\\WORK", TypedFor(move),
                      {.path_variable = "C:\\KEL", .environment = std::move(environment)});
}

// The second run looks in both folders, so that it finds the installation where it is.
RunResult RunAgain(const TempDrive& drive, Move move) {
    return RunKelconf(drive, "C:\\WORK", "q\n", {.path_variable = "C:\\KEL;" + TargetOf(move)});
}

bool HoldsOwnNames(const HostTree& tree) {
    for (const auto& [name, entry] : tree) {
        if (name.find("\\.kelconf") != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Generations {
    HostTree old_tree;
    HostTree new_tree;
};

Generations GenerationsOf(Move move) {
    TempDrive drive('C');
    Prepare(drive, move);
    Generations generations{ReadHostTree(drive, "CD"), {}};
    const RunResult run = RunSave(drive, move, {});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    generations.new_tree = ReadHostTree(drive, "CD");
    return generations;
}

const char* GenerationOf(const HostTree& tree, const Generations& generations) {
    if (tree == generations.old_tree) {
        return "old";
    }
    return tree == generations.new_tree ? "new" : "mixed";
}

bool SaysRepair(const std::string& errors) {
    return errors.find("kelconf: undid a save that was cut short") != std::string::npos ||
           errors.find("kelconf: finished a save that was cut short") != std::string::npos ||
           errors.find("kelconf: removed what a save that was cut short left") != std::string::npos;
}

// Ends the save at its first, second, ... step until one run gets through.
void ExpectEveryCrashRepaired(Move move) {
    SCOPED_TRACE(NameOf(move));
    const Generations generations = GenerationsOf(move);
    bool any_repaired = false;
    int step = 1;
    for (; step <= kMostSteps; ++step) {
        SCOPED_TRACE("ended at step " + std::to_string(step));
        TempDrive drive('C');
        Prepare(drive, move);
        const RunResult crashed =
            RunSave(drive, move, FaultEnvironment("any:" + std::to_string(step) + ":CRASH"));
        if (crashed.exit_status == 0) {
            EXPECT_EQ(ReadHostTree(drive, "CD"), generations.new_tree);
            break;
        }
        ASSERT_EQ(crashed.exit_status, kCrashStatus) << crashed.errors;
        const HostTree left = ReadHostTree(drive, "CD");
        const bool needs_repair =
            HoldsOwnNames(left) || std::string(GenerationOf(left, generations)) == "mixed";

        const RunResult again = RunAgain(drive, move);

        EXPECT_EQ(again.exit_status, 0) << again.errors;
        const HostTree repaired = ReadHostTree(drive, "CD");
        EXPECT_NE(std::string(GenerationOf(repaired, generations)), "mixed") << again.errors;
        EXPECT_FALSE(HoldsOwnNames(repaired));
        EXPECT_EQ(SaysRepair(again.errors), needs_repair) << again.errors;
        any_repaired = any_repaired || needs_repair;
    }
    EXPECT_LT(step, kMostSteps) << "the save never got through";
    EXPECT_TRUE(any_repaired) << "no step ended the save midway";
}

TEST(SavingCrash, ACrashAtAnyStepInPlaceIsRepairedByTheNextRun) {
    ExpectEveryCrashRepaired(Move::kInPlace);
}

TEST(SavingCrash, ACrashAtAnyStepOfAMoveOnTheSameDriveIsRepairedByTheNextRun) {
    ExpectEveryCrashRepaired(Move::kSameDrive);
}

TEST(SavingCrash, ACrashAtAnyStepOfAMoveToAnotherDriveIsRepairedByTheNextRun) {
    ExpectEveryCrashRepaired(Move::kOtherDrive);
}

// A report is a run too: the first save that a crash left half done is put right before
// --show reads anything, and the report shows the installation of one generation.
TEST(SavingCrash, TheReportPutsRightACrashedSaveBeforeItReads) {
    const Generations generations = GenerationsOf(Move::kInPlace);
    for (int step = 1; step <= kMostSteps; ++step) {
        TempDrive drive('C');
        Prepare(drive, Move::kInPlace);
        const RunResult crashed = RunSave(
            drive, Move::kInPlace, FaultEnvironment("any:" + std::to_string(step) + ":CRASH"));
        ASSERT_EQ(crashed.exit_status, kCrashStatus) << "no step left a save half done";
        if (!HoldsOwnNames(ReadHostTree(drive, "CD"))) {
            continue;
        }
        SCOPED_TRACE("ended at step " + std::to_string(step));
        const RunResult shown = RunKelconf(
            drive, "C:\\WORK", "", {.path_variable = "C:\\KEL", .extra_arguments = {"--show"}});
        EXPECT_EQ(shown.exit_status, 0) << shown.errors;
        EXPECT_TRUE(SaysRepair(shown.errors)) << shown.errors;
        const HostTree repaired = ReadHostTree(drive, "CD");
        EXPECT_FALSE(HoldsOwnNames(repaired));
        EXPECT_NE(std::string(GenerationOf(repaired, generations)), "mixed");
        return;
    }
}

// SIGTERM at any step ends the program with 143, but never a save half done: before the
// save it ends the dialogue, during it the save finishes first.
TEST(SavingCrash, ARequestToEndAtAnyStepLeavesNoHalfSave) {
    for (const Move move : {Move::kInPlace, Move::kOtherDrive}) {
        SCOPED_TRACE(NameOf(move));
        const Generations generations = GenerationsOf(move);
        int step = 1;
        for (; step <= kMostSteps; ++step) {
            SCOPED_TRACE("SIGTERM at step " + std::to_string(step));
            TempDrive drive('C');
            Prepare(drive, move);
            const RunResult run =
                RunSave(drive, move, FaultEnvironment("any:" + std::to_string(step) + ":TERM"));
            if (run.exit_status == 0) {
                break;
            }
            EXPECT_EQ(run.exit_status, 128 + SIGTERM) << run.errors;
            const HostTree left = ReadHostTree(drive, "CD");
            EXPECT_NE(std::string(GenerationOf(left, generations)), "mixed") << run.errors;
            EXPECT_FALSE(HoldsOwnNames(left));
        }
        EXPECT_LT(step, kMostSteps);
    }
}

// A move into a folder that the dialogue made, ended once its first file was renamed: the
// next run puts the old files back and takes the folder away again, which holds nothing.
TEST(SavingCrash, ACutShortMoveTakesAwayTheFolderThatTheDialogueMade) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\WORK");
    const HostTree before = ReadHostTree(drive, "C");
    const RunResult crashed =
        RunKelconf(drive, "C:\\WORK", "d\n3\n2\nn\nt\nN\nk\nC:\\MADE\ny\ns\n",
                   {.path_variable = "C:\\KEL", .environment = FaultEnvironment("rename:2:CRASH")});
    ASSERT_EQ(crashed.exit_status, kCrashStatus) << crashed.errors;
    ASSERT_TRUE(drive.Exists("C:\\MADE\\KEL.COM"));

    const RunResult again = RunKelconf(drive, "C:\\WORK", "q\n", {.path_variable = "C:\\KEL"});

    EXPECT_EQ(again.exit_status, 0);
    EXPECT_EQ(again.errors, "kelconf: undid a save that was cut short, found in C:\\KEL\\ (" +
                                drive.Host("C:\\KEL").string() +
                                "): its files are as they were before it\n");
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

std::vector<std::string> WithoutSecondNames(std::vector<std::string> environment) {
    environment.push_back("KELCONF_TEST_NO_LINKS=1");
    return environment;
}

// Where the host makes no second name for a file (a FAT file system), the old file moves to
// it: a save then leaves nothing behind, and a rename that fails midway still puts every
// file back, and says so.
TEST(SavingCrash, WithoutSecondNamesTheOldFileMovesAsideAndComesBack) {
    TempDrive saved('C');
    WriteInstallation(saved, "C:\\KEL");
    const HostTree before = ReadHostTree(saved, "C");
    const RunResult run = RunKelconf(saved, "C:\\KEL", kChangeOptionsAndSave,
                                     {.path_variable = {}, .environment = WithoutSecondNames({})});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    const HostTree after = ReadHostTree(saved, "C");
    EXPECT_NE(after, before);
    EXPECT_FALSE(HoldsOwnNames(after));

    // The renames: KEL.COM and KEL.CFG aside, then MAIN.KEL aside, which fails.
    TempDrive failing('C');
    WriteInstallation(failing, "C:\\KEL");
    const RunResult failed = RunKelconf(
        failing, "C:\\KEL", kChangeOptionsAndSave,
        {.path_variable = {}, .environment = WithoutSecondNames(FaultEnvironment("rename:3:EIO"))});
    EXPECT_EQ(failed.exit_status, 162) << failed.errors;
    EXPECT_NE(failed.errors.find("\nkelconf: the files already replaced were put back as they "
                                 "were\n"),
              std::string::npos)
        << failed.errors;
    EXPECT_EQ(ReadHostTree(failing, "C"), before);
}

// Without second names the old files move aside, and that is made to last before any new
// file takes an old one's name: a crash at that flush finds every old file aside and no new
// one in its place, and the next run puts them back.
TEST(SavingCrash, WithoutSecondNamesTheOldFilesAreAsideBeforeAnyNewFileTakesTheirNames) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");

    const RunResult crashed =
        RunKelconf(drive, "C:\\KEL", kChangeOptionsAndSave,
                   {.path_variable = {},
                    .environment = WithoutSecondNames(FaultEnvironment("fsync:1:CRASH:KEL"))});
    ASSERT_EQ(crashed.exit_status, kCrashStatus) << crashed.errors;
    for (const char* file : {"C:\\KEL\\KEL.COM", "C:\\KEL\\KEL.CFG", "C:\\KEL\\MAIN.KEL"}) {
        EXPECT_FALSE(drive.Exists(file)) << file;
    }

    const RunResult again = RunKelconf(
        drive, "C:\\KEL", "q\n", {.path_variable = {}, .environment = WithoutSecondNames({})});
    EXPECT_EQ(again.exit_status, 0) << again.errors;
    EXPECT_TRUE(SaysRepair(again.errors)) << again.errors;
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

// A file system that turns read-only between the renames: nothing can be put back, so the
// journal stays, the note says so, and the next run puts the files back.
TEST(SavingCrash, AJournalThatCannotBeCarriedOutIsLeftForTheNextRun) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");
    const std::string folder = "C:\\KEL\\ (" + drive.Host("C:\\KEL").string() + ")";

    const RunResult failed =
        RunKelconf(drive, "C:\\KEL", kChangeOptionsAndSave,
                   {.path_variable = {}, .environment = FaultEnvironment("rename:2+:EROFS")});

    EXPECT_EQ(failed.exit_status, 5) << failed.errors;
    EXPECT_NE(failed.errors.find("\nkelconf: the files already replaced could not all be put "
                                 "back; the next run of kelconf puts them back from the journal "
                                 "it left in " +
                                 folder + "\n"),
              std::string::npos)
        << failed.errors;
    ASSERT_TRUE(HoldsOwnNames(ReadHostTree(drive, "C")));

    const RunResult again = RunKelconf(drive, "C:\\KEL", "q\n");

    EXPECT_EQ(again.exit_status, 0);
    EXPECT_EQ(again.errors, "kelconf: undid a save that was cut short, found in " + folder +
                                ": its files are as they were before it\n");
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

// Without the second name of an old file a failure could not put it back: a second name
// that cannot be made stops the save before anything is renamed.
TEST(SavingCrash, ASecondNameThatCannotBeMadeStopsTheSaveBeforeAnyRename) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");

    const RunResult run =
        RunKelconf(drive, "C:\\KEL", kChangeOptionsAndSave,
                   {.path_variable = {}, .environment = FaultEnvironment("link:1:EIO")});

    EXPECT_EQ(run.exit_status, 162);
    EXPECT_NE(run.transcript.find("Runtime error 162 at 0002:0007.\n"), std::string::npos);
    EXPECT_EQ(run.errors,
              "kelconf test fault: link 1 fails with EIO\nkelconf: cannot keep the old "
              "C:\\KEL\\KEL.COM (" +
                  drive.Host("C:\\KEL\\KEL.COM").string() +
                  ") under a second name: Input/output error\n");
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

// What saves of any kelconf left and no journal claims, its temporary files among them, is
// removed by the next run that reads the folder, which says so.
TEST(SavingCrash, WhatEarlierSavesLeftIsRemoved) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");
    for (const char* name :
         {".kelconf-4711-0.tmp", ".kelconf-4711-5.tmp", ".kelconf-4711-0badf00d.old.KEL.COM",
          ".kelconf-4711-0badf00d.new.KEL.CFG"}) {
        drive.WriteFile(std::string("C:\\KEL\\") + name, "left behind");
    }
    drive.WriteFile("C:\\KEL\\.kelconf-notes", "not a name of a save");

    const RunResult run = RunKelconf(drive, "C:\\KEL", "q\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "kelconf: removed what a save that was cut short left in C:\\KEL\\ (" +
                              drive.Host("C:\\KEL").string() + ")\n");
    HostTree expected = before;
    expected["C:\\KEL\\.kelconf-notes"] = {false,
                                           {'n', 'o', 't', ' ', 'a', ' ', 'n', 'a', 'm', 'e',
                                            ' ', 'o', 'f', ' ', 'a', ' ', 's', 'a', 'v', 'e'}};
    EXPECT_EQ(ReadHostTree(drive, "C"), expected);
}

// A move flushes the parent of the folder that its dialogue made, before the old copies go,
// and the old folder once they are gone: the fault library sees each flush, whose failure
// changes nothing of the save.
TEST(SavingCrash, AMoveFlushesTheFolderItMadeAndTheFolderItErasedFrom) {
    for (const bool old_folder : {true, false}) {
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        const std::string folder =
            old_folder ? std::string("KEL") : drive.Root('C').filename().string();
        SCOPED_TRACE(folder);
        const std::string fault = "fsync:1:EIO:" + folder;

        const RunResult run =
            RunKelconf(drive, "C:\\KEL", "k\nC:\\MADE\ny\ns\n",
                       {.path_variable = {}, .environment = FaultEnvironment(fault)});

        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(
            run.errors.rfind("kelconf test fault: fsync 1 fails with EIO\nkelconf: saved ", 0), 0u)
            << run.errors;
        EXPECT_FALSE(drive.Exists("C:\\KEL\\KEL.COM"));
        EXPECT_TRUE(drive.Exists("C:\\MADE\\KEL.COM"));
    }
}

}  // namespace
