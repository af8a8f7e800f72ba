/*
 * Checks what the engine reads against images that other tools made: listings, contents, sizes,
 * attributes, error numbers and stamps. A test builds an image, changes it with the tools where
 * needed, opens it, and asks for folders and files by DOS path. Changes by the tools come before
 * the opening, or after an earlier opening has ended, so the volume under test starts from what is
 * on the disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "platform/dos/fat/fat_volume.h"
#include "support/fat_tools.h"

namespace {

// Folders get a trailing backslash to tell them from files. The order of the listing is kept, so a
// comparison checks the order too.
std::vector<std::string> NamesOf(const FatListing& listing) {
    std::vector<std::string> names;
    for (const FatEntry& entry : listing.entries) {
        names.push_back(entry.name + (entry.is_folder ? "\\" : ""));
    }
    return names;
}

TEST(FatImageRead, ReadsTheInstallationInEveryFormAsMcopyPutIt) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk");
    // The partition is -1 where the image has no partition table, 0 for the first primary entry,
    // and 5 for the second logical partition, as logical ones count from 4.
    const struct {
        ImageKind kind;
        const char* file_system;
        int partition;
        FatImageForm form;
    } cases[] = {
        {ImageKind::kFloppy, "FAT12", -1, FatImageForm::kRaw},
        {ImageKind::kFat16Mbr, "FAT16", 0, FatImageForm::kRaw},
        {ImageKind::kFat32Logical, "FAT32", 5, FatImageForm::kRaw},
        {ImageKind::kFixedVhd, "FAT12", -1, FatImageForm::kFixedVhd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ImageKindName(c.kind));
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(c.kind, scratch.path());
        OpenVolume open = OpenTestVolume(image);
        ASSERT_NE(open.image, nullptr);
        EXPECT_STREQ(FatTypeName(open.volume.geometry.type), c.file_system);
        EXPECT_EQ(open.volume.partition, c.partition);
        EXPECT_EQ(open.image->form, c.form);
        EXPECT_EQ(NamesOf(ListFatFolder(open.volume, "\\")), std::vector<std::string>{"KEL\\"});
        const FatListing listing = ListFatFolder(open.volume, "\\KEL");
        // The names come in the order of their directory entries, as the files were put in, and
        // not sorted: KEL.CFG is last.
        EXPECT_EQ(NamesOf(listing), (std::vector<std::string>{"KEL.COM", "MAIN.KEL", "KEL.CFG"}));
        for (const ImageFile& file : InstallationFiles()) {
            // The capacity of 1 MiB must exceed the longest file, or the read would stop there and
            // the bytes would differ.
            const FatFileRead read = ReadFatFile(open.volume, file.path, 1 << 20);
            EXPECT_FALSE(Failed(read.result)) << file.path << ": " << read.result.reason;
            EXPECT_EQ(read.bytes, file.bytes) << file.path;
            // The size recorded in the directory entry is checked apart from the count of bytes
            // read.
            EXPECT_EQ(read.entry.size, file.bytes.size());
        }
    }
}

TEST(FatImageRead, PicksTheFirstFatPartitionAndRefusesEntriesThatHoldNone) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "sfdisk");
    ScratchFolder scratch;
    const TestImage image = MakeFat32LogicalImage(scratch.path());
    std::shared_ptr<FatImage> opened;
    ASSERT_FALSE(Failed(OpenFatImage(opened, image.path)));
    FatVolume volume;
    ASSERT_FALSE(Failed(OpenFatVolume(volume, opened)));
    EXPECT_EQ(volume.partition, 4) << "the Linux and extended primary entries are passed over";
    EXPECT_EQ(volume.geometry.type, FatType::kFat12);
    const std::string name = image.path.string();
    // One row for each way to hold no FAT volume: a Linux partition, the extended partition that
    // contains the logical ones, an unused entry, and a number past the last logical partition,
    // which is 5.
    const struct {
        int partition;
        std::string message;
    } refusals[] = {
        {0, "partition 0 of " + name + " holds no FAT file system (type 0x83)"},
        {1, "partition 1 of " + name + " holds no FAT file system (type 0x05)"},
        {2, "partition 2 of " + name + " is empty"},
        {6, name + " has no partition 6"},
    };
    for (const auto& refusal : refusals) {
        const FatOpenResult result = OpenFatVolume(volume, opened, refusal.partition);
        EXPECT_EQ(result.refusal, FatRefusal::kNoSuchPartition);
        EXPECT_EQ(result.message, refusal.message);
    }
}

TEST(FatImageRead, FindsNamesInAnyCaseAndTellsMissingFilesFromMissingFolders) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    // The attribute is set before the volume is opened, so the volume reads the directory with the
    // bit already in it.
    SetAttributeWithTools(image, "\\KEL\\MAIN.KEL", "+r");
    OpenVolume open = OpenTestVolume(image);

    const FatFileRead read = ReadFatFile(open.volume, "\\kel\\Main.Kel", 100);
    EXPECT_FALSE(Failed(read.result));
    EXPECT_EQ(read.bytes.size(), 100u) << "a read stops at the capacity";
    EXPECT_EQ(read.entry.attributes & 0x01, 0x01) << "the read-only bit shows";
    // The numbers are DOS errors: 2 for a missing file, 3 for a missing folder on the way, 5 for
    // access denied, which a folder read as a file gives. A file listed as a folder counts as a
    // missing path, so it gives 3.
    EXPECT_EQ(ReadFatFile(open.volume, "\\KEL\\NONE.KEL", 10).result.error_number, 2);
    EXPECT_EQ(ReadFatFile(open.volume, "\\NONE\\MAIN.KEL", 10).result.error_number, 3);
    EXPECT_EQ(ReadFatFile(open.volume, "\\KEL", 10).result.error_number, 5);
    EXPECT_EQ(ListFatFolder(open.volume, "\\KEL\\KEL.COM").result.error_number, 3);
    // The text shows the names in upper case, though they were asked for in lower case.
    EXPECT_EQ(FatHostText(open.volume, "\\kel\\main.kel"),
              image.path.string() + "::\\KEL\\MAIN.KEL");
}

TEST(FatImageRead, PassesOverLongNamesDeletedEntriesAndTheVolumeLabel) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    TestImage image = MakeFloppyImage(scratch.path());
    // The label is itself an entry in the root directory, so a listing has to skip it.
    // MTOOLS_SKIP_CHECK turns off the checks with which mtools may reject a disk's geometry.
    RunCommand("MTOOLS_SKIP_CHECK=1 mlabel -i " + ShellQuoted(image.path) + " ::DOSDISK");
    PutFile(image, "\\A Long File Name.txt", BytesOf("long"));
    // Written between two files that stay, so its deleted entry lies between theirs: a listing
    // that stopped there would lose KEPT.TXT.
    PutFile(image, "\\GONE.TXT", BytesOf("gone"));
    PutFile(image, "\\KEPT.TXT", BytesOf("kept"));
    RunCommand("MTOOLS_SKIP_CHECK=1 mdel -i " + ShellQuoted(image.path) + " ::GONE.TXT");
    OpenVolume open = OpenTestVolume(image);
    // The long-named file appears under its short alias: spaces dropped, the first six letters in
    // upper case, then ~1.
    EXPECT_EQ(NamesOf(ListFatFolder(open.volume, "\\")),
              (std::vector<std::string>{"ALONGF~1.TXT", "KEPT.TXT"}));
    EXPECT_EQ(ReadFatFile(open.volume, "\\alongf~1.txt", 10).bytes, BytesOf("long"));
}

TEST(FatImageRead, TheStampMovesWhenTheFileChanges) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    FileStamp before;
    {
        OpenVolume open = OpenTestVolume(image);
        before = FindFatEntry(open.volume, "\\KEL\\KEL.CFG").entry.stamp;
        // A second look at the unchanged file gives the same stamp, so the difference found at the
        // end comes from the change.
        EXPECT_EQ(FindFatEntry(open.volume, "\\KEL\\KEL.CFG").entry.stamp, before);
    }
    // The block above has released the image, so the tools write to a file that the engine no
    // longer holds.
    PutFile(image, "\\KEL\\KEL.CFG", BytesOf("ARJ\r\nZOO\r\n"));
    OpenVolume open = OpenTestVolume(image);
    // The stamps come from two separate openings, so a stamp must stay comparable after its volume
    // is gone.
    EXPECT_NE(FindFatEntry(open.volume, "\\KEL\\KEL.CFG").entry.stamp, before);
}

}  // namespace
