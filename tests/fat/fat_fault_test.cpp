/*
 * Breaks a change at one write or flush after another and checks that the image is as it was
 * before. The first test learns the steps from a run without a fault; the second counts upward
 * until the fault lies past the last step. Both take a new copy of one prepared image for each
 * attempt, so no attempt sees what another left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_fault_fixture.h"

namespace {

// A failure at any write or flush, of the image or of the journal, leaves every file as it
// was: before the journal nothing but free clusters was written, after it the old sectors
// are written back.
TEST(FatImageFaults, AFailureAtEveryWriteAndFlushLeavesEveryFileOld) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    for (const Scenario scenario : {Scenario::kInPlace, Scenario::kMove}) {
        SCOPED_TRACE(ScenarioName(scenario));
        ScratchFolder scratch;
        const TestImage pristine = MakeScenarioImage(scenario, ImageKind::kFloppy, scratch.path());
        std::vector<std::string> steps;
        TestImage image = CopyOfImage(pristine, scratch.path() / "run.img");
        // This faultless run lists the steps; a step's index in the list is the number given to
        // the fault below.
        ASSERT_FALSE(Failed(RunScenario(image, scenario, {}, &steps).result));
        // A short or empty list would let the loop pass while testing next to nothing.
        ASSERT_GE(steps.size(), 10u);
        for (std::size_t at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE("a failure at step " + std::to_string(at) + ", " + steps[at]);
            image = CopyOfImage(pristine, scratch.path() / "run.img");
            const FatChangeResult failed =
                RunScenario(image, scenario, {FaultKind::kFail, static_cast<int>(at)});
            EXPECT_TRUE(Failed(failed.result));
            // The reason shows that the planned fault stopped the change, and not some other
            // error.
            EXPECT_EQ(failed.result.reason, "a fault injected by the test");
            ExpectScenarioUndone(image, scenario);
        }
    }
}

TEST(FatImageFaults, AFolderMadeIsThereWholeOrNotAtAll) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage pristine = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    // The count of steps is unknown beforehand: if making the folder takes 6, attempts 0 to 5 must
    // fail, and attempt 6 succeeds and ends the loop.
    for (int at = 0;; ++at) {
        SCOPED_TRACE("a failure at step " + std::to_string(at));
        const TestImage image = CopyOfImage(pristine, scratch.path() / "run.img");
        OpenedImage opened = OpenWithFault(image.path, {FaultKind::kFail, at});
        FatVolume volume;
        ASSERT_FALSE(Failed(OpenFatVolume(volume, opened.image)));
        const HostFileResult made = MakeFatFolder(volume, "\\KEL\\NEW", {});
        const int points = opened.io->points();
        // Both hold the image, so both are emptied to release it before the tools look at the
        // file.
        opened = {};
        volume = {};
        EXPECT_EQ(HasEntry(image, "\\KEL\\NEW"), !Failed(made));
        EXPECT_EQ(FsckComplaints(image), "");
        if (at >= points) {
            EXPECT_FALSE(Failed(made));
            break;
        }
        EXPECT_TRUE(Failed(made));
    }
}

}  // namespace
