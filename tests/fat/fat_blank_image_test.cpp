// The engine on an image that the test formats itself, on every host: the host calls for
// the image file and its journal, without the tools of a POSIX host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/blank_image.h"
#include "fat/fat_engine_fixture.h"
#include "fat/faulty_image_io.h"
#include "platform/host/host_image_file.h"
#include "support/fat_tools.h"

namespace {

TestImage BlankImage(const ScratchFolder& scratch) {
    TestImage image;
    image.path = scratch.path() / "blank.img";
    // Must agree with the size that WriteBlankFloppyImage writes.
    image.bytes = 2880 * 512;
    WriteBlankFloppyImage(image.path);
    return image;
}

// Opens the image anew, so the bytes compared come from the file and not from the volume that
// wrote them. The limit of 1 MiB is far above the largest file here, 7000 bytes.
void ExpectEngineReads(const TestImage& image, const FatFileSetChange& change) {
    OpenVolume open = OpenTestVolume(image);
    for (const FatFileWrite& write : change.writes) {
        const FatFileRead read = ReadFatFile(open.volume, write.path, 1 << 20);
        EXPECT_FALSE(Failed(read.result)) << write.path << ": " << read.result.reason;
        EXPECT_EQ(read.bytes, write.bytes) << write.path;
    }
}

TestImage InstalledBlankImage(const ScratchFolder& scratch) {
    const TestImage image = BlankImage(scratch);
    OpenVolume open = OpenTestVolume(image);
    // The folder has to exist before the files are written into it.
    EXPECT_FALSE(Failed(MakeFatFolder(open.volume, "\\KEL", {})));
    FatFileSetChange change;
    for (const ImageFile& file : InstallationFiles()) {
        change.writes.push_back({file.path, file.bytes, false});
    }
    // All three files go in as one change. The volume is a local, so the image is let go on return
    // and the tests can open it again.
    EXPECT_FALSE(Failed(ChangeFatFiles(open.volume, change).result));
    return image;
}

// The same writes that InstalledBlankImage made, used as the expected contents when a later change
// must have left nothing behind.
FatFileSetChange OldInstallation() {
    FatFileSetChange change;
    for (const ImageFile& file : InstallationFiles()) {
        change.writes.push_back({file.path, file.bytes, false});
    }
    return change;
}

TEST(FatBlankImage, SavesAndReadsBackThroughTheHostFiles) {
    ScratchFolder scratch;
    const TestImage image = InstalledBlankImage(scratch);
    ExpectEngineReads(image, OldInstallation());
    {
        // The inner block ends the hold on the image before it is read back; on Windows a second
        // open would be refused while this one lasts.
        OpenVolume open = OpenTestVolume(image);
        ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, SavedInstallation("\\KEL")).result));
    }
    ExpectEngineReads(image, SavedInstallation("\\KEL"));
    // A journal still there after a finished change would make the next open undo it.
    EXPECT_FALSE(std::filesystem::exists(HostJournalPathOf(image.path)));
    // fsck.fat is an extra check where the host has it; the checks above need no tools.
    if (MissingTool({"fsck.fat"}).empty()) {
        EXPECT_EQ(FsckComplaints(image), "");
    }
}

TEST(FatBlankImage, AFailureAtEveryStepLeavesEveryFileOld) {
    ScratchFolder scratch;
    const TestImage image = InstalledBlankImage(scratch);
    // The loop has no fixed end, because the number of steps is known only from the run. If a save
    // takes N steps, the runs 0 to N-1 fail and run N meets no fault, succeeds and ends the loop.
    // One image serves all runs, since each failed one must leave it as it was.
    for (int at = 0;; ++at) {
        SCOPED_TRACE("a failure at step " + std::to_string(at));
        int points = 0;
        FatChangeResult result;
        {
            OpenedImage opened = OpenWithFault(image.path, {FaultKind::kFail, at});
            ASSERT_FALSE(Failed(opened.result)) << opened.result.message;
            FatVolume volume;
            ASSERT_FALSE(Failed(OpenFatVolume(volume, opened.image)));
            result = ChangeFatFiles(volume, SavedInstallation("\\KEL"));
            // Read here because the counter belongs to the opened image, which is gone after the
            // block.
            points = opened.io->points();
        }
        // Checked before the image is opened again: an open would itself roll back a journal left
        // behind and hide that the failed change had not cleaned up.
        EXPECT_FALSE(std::filesystem::exists(HostJournalPathOf(image.path)));
        if (at >= points) {
            EXPECT_FALSE(Failed(result.result));
            break;
        }
        EXPECT_TRUE(Failed(result.result));
        ExpectEngineReads(image, OldInstallation());
    }
}

TEST(FatBlankImage, ASecondOpenFindsTheImageHeldAndAReadOnlyFileIsNeverWritten) {
    ScratchFolder scratch;
    const TestImage image = InstalledBlankImage(scratch);
    {
        // Has to stay alive through the whole block, since its hold on the file is what the second
        // open runs into.
        OpenVolume first = OpenTestVolume(image);
        std::shared_ptr<FatImage> second;
        const FatOpenResult opened = OpenFatImage(second, image.path);
#ifdef _WIN32
        // The first open shares nothing: on Windows the second cannot even read.
        EXPECT_EQ(opened.refusal, FatRefusal::kHeldElsewhere);
        EXPECT_EQ(opened.message, image.path.string() +
                                      " cannot be opened: another program holds the image "
                                      "file: the emulator may still have it mounted");
#else
        ASSERT_FALSE(Failed(opened));
        // Elsewhere the second open succeeds but is marked as held: reading works, while making a
        // folder is refused with DOS error 5, access denied.
        EXPECT_TRUE(second->held_elsewhere);
        FatVolume volume;
        ASSERT_FALSE(Failed(OpenFatVolume(volume, second)));
        EXPECT_EQ(ReadFatFile(volume, "\\KEL\\KEL.CFG", 100).bytes, InstallationFiles()[2].bytes);
        EXPECT_EQ(MakeFatFolder(volume, "\\NEW", {}).error_number, 5);
#endif
    }
    std::filesystem::permissions(image.path,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Taken after the permissions change and before the refused save, to show that the refusal
    // comes before any byte is written.
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    {
        OpenVolume open = OpenTestVolume(image);
        ASSERT_NE(open.image, nullptr);
        EXPECT_TRUE(open.image->read_only);
        const FatChangeResult refused = ChangeFatFiles(open.volume, SavedInstallation("\\KEL"));
        EXPECT_EQ(refused.result.error_number, 5);
        EXPECT_EQ(refused.result.reason, "the image file is read-only");
    }
    EXPECT_EQ(ReadWholeFile(image.path), before);
}

}  // namespace
