#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "platform/dos/fat/fat_volume.h"
#include "support/fat_tools.h"

namespace {

std::vector<ImageFile> SavedFiles(const std::string& folder) {
    std::vector<ImageFile> files;
    for (const FatFileWrite& write : SavedInstallation(folder).writes) {
        files.push_back({"", write.bytes});
    }
    files[0].path = "\\KEL.COM";
    files[1].path = "\\MAIN.KEL";
    files[2].path = "\\KEL.CFG";
    return files;
}

std::vector<std::uint8_t> LastSector(const TestImage& image) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(image.path);
    return {bytes.end() - 512, bytes.end()};
}

TEST(FatImageWrite, SavesTheInstallationInEveryFormAsMcopyAndFsckSeeIt) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "fsck.fat");
    for (const ImageKind kind : {ImageKind::kFloppy, ImageKind::kFat16Mbr, ImageKind::kFat32Logical,
                                 ImageKind::kFixedVhd}) {
        SCOPED_TRACE(ImageKindName(kind));
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(kind, scratch.path());
        const std::vector<std::uint8_t> footer = LastSector(image);
        {
            OpenVolume open = OpenTestVolume(image);
            const FatChangeResult saved = ChangeFatFiles(open.volume, SavedInstallation("\\KEL"));
            ASSERT_FALSE(Failed(saved.result)) << saved.result.reason;
            const FatLookup entry = FindFatEntry(open.volume, "\\KEL\\MAIN.KEL");
            EXPECT_EQ(entry.entry.written.date, SavedInstallation("").when.date);
            EXPECT_EQ(entry.entry.written.time, SavedInstallation("").when.time);
        }
        ExpectFilesHold(image, "\\KEL", SavedFiles("\\KEL"));
        EXPECT_EQ(FsckComplaints(image), "");
        EXPECT_EQ(LastSector(image), footer) << "the footer of a VHD, or the disk's end, is kept";
        EXPECT_FALSE(
            std::filesystem::exists(image.path.parent_path() /
                                    ("." + image.path.filename().string() + ".kelconf-journal")));
    }
}

TEST(FatImageWrite, AMoveInsideTheImageIsOneChangeThatRemovesTheOldEntries) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "fsck.fat");
    for (const ImageKind kind : {ImageKind::kFloppy, ImageKind::kFat32Logical}) {
        SCOPED_TRACE(ImageKindName(kind));
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(kind, scratch.path());
        PutFile(image, "\\KEL\\Kel Settings Backup.cfg", BytesOf("old settings"));
        {
            OpenVolume open = OpenTestVolume(image);
            ASSERT_FALSE(Failed(MakeFatFolder(open.volume, "\\APPS", {})));
            ASSERT_FALSE(Failed(MakeFatFolder(open.volume, "\\APPS\\KEL", {})));
            FatFileSetChange move = SavedInstallation("\\APPS\\KEL");
            move.removals = {"\\KEL\\KEL.COM", "\\KEL\\MAIN.KEL", "\\KEL\\KEL.CFG",
                             "\\KEL\\KELSET~1.CFG"};
            const FatChangeResult moved = ChangeFatFiles(open.volume, move);
            ASSERT_FALSE(Failed(moved.result)) << moved.result.reason;
            EXPECT_TRUE(ListFatFolder(open.volume, "\\KEL").entries.empty());
        }
        ExpectFilesHold(image, "\\APPS\\KEL", SavedFiles("\\APPS\\KEL"));
        const std::string old_folder = ListWithTools(image, "\\KEL");
        EXPECT_EQ(old_folder.find("Settings"), std::string::npos) << old_folder;
        EXPECT_EQ(old_folder.find("MAIN"), std::string::npos) << old_folder;
        EXPECT_EQ(FsckComplaints(image), "");
    }
}

TEST(FatImageWrite, AFileRewrittenInPlaceKeepsItsLongName) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeFloppyImage(scratch.path());
    PutFile(image, "\\Main Settings.kel", PatternBytes(3000, 4));
    {
        OpenVolume open = OpenTestVolume(image);
        FatFileSetChange change;
        change.writes = {{"\\MAINSE~1.KEL", PatternBytes(900, 5), false}};
        ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, change).result));
    }
    EXPECT_EQ(TakeFile(image, "\\Main Settings.kel"), PatternBytes(900, 5));
    EXPECT_EQ(FsckComplaints(image), "");
}

TEST(FatImageWrite, AFolderGrowsByClustersAndAFullRootRefusesBeforeAnyWrite) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    // The free clusters that the folder grows into hold the bytes of a file removed, and
    // of a folder removed whose sectors the engine read.
    PutFile(image, "\\OLD.DAT", PatternBytes(40000, 7));
    RunCommand("MTOOLS_SKIP_CHECK=1 mdel -i " + ShellQuoted(image.path) + " ::OLD.DAT");
    {
        OpenVolume open = OpenTestVolume(image);
        ASSERT_FALSE(Failed(MakeFatFolder(open.volume, "\\GONE", {})));
        FatFileSetChange inside;
        inside.writes = {{"\\GONE\\X.TXT", BytesOf("x"), false}};
        ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, inside).result));
        inside.writes.clear();
        inside.removals = {"\\GONE\\X.TXT"};
        ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, inside).result));
        EXPECT_TRUE(ListFatFolder(open.volume, "\\GONE").entries.empty());
        ASSERT_FALSE(Failed(RemoveFatFolder(open.volume, "\\GONE")));
    }
    FatFileSetChange many;
    for (int i = 0; i < 40; ++i) {
        many.writes.push_back(
            {"\\KEL\\F" + std::to_string(i) + ".TXT", BytesOf("file " + std::to_string(i)), false});
    }
    {
        OpenVolume open = OpenTestVolume(image);
        ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, many).result));
        EXPECT_EQ(ListFatFolder(open.volume, "\\KEL").entries.size(), 43u);
    }
    EXPECT_EQ(TakeFile(image, "\\KEL\\F39.TXT"), BytesOf("file 39"));
    EXPECT_EQ(FsckComplaints(image), "");

    FatFileSetChange too_many;
    for (int i = 0; i < 230; ++i) {
        too_many.writes.push_back({"\\R" + std::to_string(i), BytesOf("r"), false});
    }
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    OpenVolume open = OpenTestVolume(image);
    const FatChangeResult full = ChangeFatFiles(open.volume, too_many);
    EXPECT_EQ(full.result.error_number, 5);
    EXPECT_EQ(full.result.reason, "the root folder is full");
    EXPECT_EQ(ReadWholeFile(image.path), before);
}

// A floppy's FAT12 entries take a byte and a half: the one of cluster 341 straddles the
// first and second sectors of the FAT, which a chain of 400 clusters crosses.
TEST(FatImageWrite, AChainAcrossTheSectorsOfAFat12IsWrittenAndFreed) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    for (const int seed : {11, 12}) {
        {
            OpenVolume open = OpenTestVolume(image);
            FatFileSetChange change;
            change.writes = {{"\\KEL\\KEL.COM",
                              PatternBytes(400 * 512 - 7, static_cast<std::uint8_t>(seed)), false}};
            ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, change).result));
        }
        EXPECT_EQ(TakeFile(image, "\\KEL\\KEL.COM"),
                  PatternBytes(400 * 512 - 7, static_cast<std::uint8_t>(seed)));
        EXPECT_EQ(FsckComplaints(image), "");
    }
}

TEST(FatImageWrite, AFullDiskAndABadNameRefuseBeforeAnyWrite) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    OpenVolume open = OpenTestVolume(image);
    const struct {
        const char* path;
        std::size_t size;
        int error_number;
    } cases[] = {
        {"\\KEL\\BIG.DAT", 2 * 1024 * 1024, 101},
        {"\\KEL\\TOO LONG.NAME", 10, 2},
        {"\\NONE\\KEL.CFG", 10, 3},
        {"\\KEL", 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FatFileSetChange change = SavedInstallation("\\KEL");
        change.writes.push_back({c.path, PatternBytes(c.size, 3), false});
        const FatChangeResult result = ChangeFatFiles(open.volume, change);
        EXPECT_EQ(result.result.error_number, c.error_number) << result.result.reason;
        EXPECT_EQ(result.path, c.path);
    }
    EXPECT_EQ(ReadWholeFile(image.path), before);
}

TEST(FatImageWrite, FoldersAreMadeAndRemovedEmptyOnly) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "fsck.fat");
    for (const ImageKind kind : {ImageKind::kFloppy, ImageKind::kFat32Logical}) {
        SCOPED_TRACE(ImageKindName(kind));
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(kind, scratch.path());
        {
            OpenVolume open = OpenTestVolume(image);
            EXPECT_FALSE(Failed(MakeFatFolder(open.volume, "\\NEW", {})));
            EXPECT_FALSE(Failed(MakeFatFolder(open.volume, "\\NEW\\INNER", {})));
            EXPECT_EQ(MakeFatFolder(open.volume, "\\KEL", {}).error_number, 5);
            EXPECT_EQ(MakeFatFolder(open.volume, "\\NONE\\INNER", {}).error_number, 3);
            EXPECT_EQ(RemoveFatFolder(open.volume, "\\KEL").error_number, 5);
            EXPECT_EQ(RemoveFatFolder(open.volume, "\\NEW").error_number, 5);
        }
        EXPECT_TRUE(HasEntry(image, "\\NEW\\INNER"));
        EXPECT_EQ(FsckComplaints(image), "");
        {
            OpenVolume open = OpenTestVolume(image);
            EXPECT_FALSE(Failed(RemoveFatFolder(open.volume, "\\NEW\\INNER")));
            EXPECT_FALSE(Failed(RemoveFatFolder(open.volume, "\\new")));
            EXPECT_EQ(RemoveFatFolder(open.volume, "\\NEW").error_number, 3);
        }
        EXPECT_FALSE(HasEntry(image, "\\NEW"));
        EXPECT_EQ(FsckComplaints(image), "");
    }
}

TEST(FatImageWrite, AReadOnlyFileIsRefusedUnlessTheWriteClearsTheBit) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    OpenVolume open = OpenTestVolume(image);
    ASSERT_FALSE(Failed(SetFatAttributes(open.volume, "\\KEL\\KEL.CFG", 0x01)));
    EXPECT_EQ(FindFatEntry(open.volume, "\\KEL\\KEL.CFG").entry.attributes, 0x01);
    FatFileSetChange change = SavedInstallation("\\KEL");
    const FatChangeResult refused = ChangeFatFiles(open.volume, change);
    EXPECT_EQ(refused.result.error_number, 5);
    EXPECT_EQ(refused.path, "\\KEL\\KEL.CFG");
    change.removals = {"\\KEL\\KEL.CFG"};
    change.writes.pop_back();
    EXPECT_EQ(ChangeFatFiles(open.volume, change).result.error_number, 5)
        << "a read-only file is not removed either";
    change = SavedInstallation("\\KEL");
    change.writes[2].clears_read_only = true;
    ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, change).result));
    EXPECT_EQ(FindFatEntry(open.volume, "\\KEL\\KEL.CFG").entry.attributes & 0x01, 0);
    open = {};
    EXPECT_EQ(FsckComplaints(image), "");
}

}  // namespace
