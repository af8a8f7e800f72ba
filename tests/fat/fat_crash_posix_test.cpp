#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fat/fat_fault_fixture.h"

namespace {

// The change in a child process that ends at once at the step planned: its exit status.
int CrashedRun(const TestImage& image, Scenario scenario, FaultPlan plan) {
    const pid_t child = ::fork();
    if (child == 0) {
        RunScenario(image, scenario, plan);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// After a crash at any write or flush, the next open finds the journal, if there is one,
// and puts the image back before it reads anything: every file is old and fsck is clean.
void ExpectEveryCrashRolledBack(Scenario scenario, ImageKind kind) {
    ScratchFolder scratch;
    const TestImage pristine = MakeScenarioImage(scenario, kind, scratch.path());
    std::vector<std::string> steps;
    TestImage image = CopyOfImage(pristine, scratch.path() / "run.img");
    ASSERT_FALSE(Failed(RunScenario(image, scenario, {}, &steps).result));
    int repaired = 0;
    for (const FaultKind kind_of_crash : {FaultKind::kCrash, FaultKind::kTornCrash}) {
        for (std::size_t at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE(
                std::string(kind_of_crash == FaultKind::kCrash ? "a crash" : "a torn write") +
                " at step " + std::to_string(at) + ", " + steps[at]);
            image = CopyOfImage(pristine, scratch.path() / "run.img");
            ASSERT_EQ(CrashedRun(image, scenario, {kind_of_crash, static_cast<int>(at)}),
                      kCrashStatus);
            const bool journal_left = std::filesystem::exists(JournalOf(image));
            std::shared_ptr<FatImage> reopened;
            const FatOpenResult result = OpenFatImage(reopened, image.path);
            ASSERT_FALSE(Failed(result)) << result.message;
            EXPECT_EQ(!result.note.empty(), journal_left) << result.note;
            repaired += journal_left ? 1 : 0;
            reopened = {};
            ExpectScenarioUndone(image, scenario);
        }
    }
    EXPECT_GE(repaired, 10) << "most crashes come after the journal";
}

TEST(FatImageCrashes, ACrashAtEveryStepOfASaveInPlaceIsRolledBackByTheNextOpen) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "fsck.fat");
    for (const ImageKind kind : {ImageKind::kFloppy, ImageKind::kFat32Logical}) {
        SCOPED_TRACE(ImageKindName(kind));
        ExpectEveryCrashRolledBack(Scenario::kInPlace, kind);
    }
}

TEST(FatImageCrashes, ACrashAtEveryStepOfAMoveIsRolledBackByTheNextOpen) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ExpectEveryCrashRolledBack(Scenario::kMove, ImageKind::kFloppy);
}

TEST(FatImageCrashes, TheNoteNamesTheImageAndItsJournal) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image =
        MakeScenarioImage(Scenario::kInPlace, ImageKind::kFloppy, scratch.path());
    // Step 9 comes after the journal is flushed: a crash there leaves a whole journal.
    ASSERT_EQ(CrashedRun(image, Scenario::kInPlace, {FaultKind::kCrash, 9}), kCrashStatus);
    std::shared_ptr<FatImage> reopened;
    const FatOpenResult result = OpenFatImage(reopened, image.path);
    EXPECT_EQ(result.note, image.path.string() +
                               " was put back as it was before a change that did not finish, "
                               "from its journal " +
                               JournalOf(image).string());
}

}  // namespace
