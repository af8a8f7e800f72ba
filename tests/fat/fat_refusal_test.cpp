#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"
#include "support/fat_tools.h"

namespace {

using Patch = std::function<void(std::vector<std::uint8_t>&, const TestImage&)>;

void PatchImage(const TestImage& image, const Patch& patch) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(image.path);
    patch(bytes, image);
    WriteWholeFile(image.path, bytes);
}

// The offset of FAT copy `copy` of a volume that mkfs.fat made, from its boot sector.
std::size_t FatStart(const std::vector<std::uint8_t>& bytes, const TestImage& image,
                     unsigned copy) {
    const std::uint8_t* boot = &bytes[image.offset];
    const std::size_t fat_sectors = Le16(boot + 22) != 0 ? Le16(boot + 22) : Le32(boot + 36);
    return image.offset + (Le16(boot + 14) + copy * fat_sectors) * 512;
}

// The save reads and rewrites, besides the files, the root and \KEL folders: the change
// must be refused before anything is written, while the files stay readable.
void ExpectWritesRefused(const TestImage& image, int error_number, const std::string& reason) {
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    {
        OpenVolume open = OpenTestVolume(image);
        for (const ImageFile& file : InstallationFiles()) {
            EXPECT_EQ(ReadFatFile(open.volume, file.path, 1 << 20).bytes, file.bytes);
        }
        const FatChangeResult saved = ChangeFatFiles(open.volume, SavedInstallation("\\KEL"));
        EXPECT_EQ(saved.result.error_number, error_number);
        EXPECT_NE(saved.result.reason.find(reason), std::string::npos) << saved.result.reason;
        EXPECT_EQ(MakeFatFolder(open.volume, "\\NEW", {}).error_number, error_number);
    }
    EXPECT_EQ(ReadWholeFile(image.path), before) << "nothing is written";
}

TEST(FatImageRefusal, AReadOnlyImageFileMakesAReadOnlyDrive) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    std::filesystem::permissions(
        image.path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    OpenVolume open = OpenTestVolume(image);
    EXPECT_TRUE(open.image->read_only) << "judged by its mode bits, whoever runs the test";
    open = {};
    ExpectWritesRefused(image, 5, "the image file is read-only");
}

TEST(FatImageRefusal, TheDirtyAndHardErrorFlagsThatFsckSeesRefuseEveryWrite) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "fsck.fat");
    const struct {
        const char* name;
        ImageKind kind;
        Patch patch;
        bool fsck_sees_it;  // fsck.fat looks at the state byte and the clean-shutdown bit
    } cases[] = {
        {"the state byte of a FAT12 boot sector", ImageKind::kFloppy,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             bytes[volume.offset + 37] |= 0x01;
         },
         true},
        {"FAT16 entry 1 without its clean-shutdown bit", ImageKind::kFat16Mbr,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             for (unsigned copy = 0; copy < 2; ++copy) {
                 bytes[FatStart(bytes, volume, copy) + 3] &= 0x7F;
             }
         },
         true},
        {"FAT16 entry 1 without its no-hard-error bit", ImageKind::kFat16Mbr,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             for (unsigned copy = 0; copy < 2; ++copy) {
                 bytes[FatStart(bytes, volume, copy) + 3] &= 0xBF;
             }
         },
         false},
        {"FAT32 entry 1 without its clean-shutdown bit", ImageKind::kFat32Logical,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             for (unsigned copy = 0; copy < 2; ++copy) {
                 bytes[FatStart(bytes, volume, copy) + 7] &= 0xF7;
             }
         },
         true},
        {"FAT32 entry 1 without its no-hard-error bit", ImageKind::kFat32Logical,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             for (unsigned copy = 0; copy < 2; ++copy) {
                 bytes[FatStart(bytes, volume, copy) + 7] &= 0xFB;
             }
         },
         false},
        {"the state byte of a FAT32 boot sector", ImageKind::kFat32Logical,
         [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
             bytes[volume.offset + 65] |= 0x01;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(c.kind, scratch.path());
        PatchImage(image, c.patch);
        if (c.fsck_sees_it) {
            EXPECT_NE(FsckComplaints(image), "") << "fsck.fat sees the flag too";
        }
        ExpectWritesRefused(image, 5, "check it with fsck.fat");
    }
}

TEST(FatImageRefusal, FatCopiesThatDifferWhereTheSaveReadsAreDamage) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    // The last sector of the second copy holds entries of clusters that the save never
    // touches: it is not compared, and the save goes on.
    PatchImage(image, [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
        bytes[FatStart(bytes, volume, 2) - 1] = 0x5A;
    });
    {
        OpenVolume open = OpenTestVolume(image);
        EXPECT_FALSE(Failed(ChangeFatFiles(open.volume, SavedInstallation("\\KEL")).result));
    }
    std::filesystem::create_directory(scratch.path() / "fresh");
    const TestImage fresh = MakeInstalledImage(ImageKind::kFloppy, scratch.path() / "fresh");
    PatchImage(fresh, [](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
        bytes[FatStart(bytes, volume, 1) + 4] ^= 0x01;
    });
    ExpectWritesRefused(fresh, 154, "the copies of its FAT differ");
}

TEST(FatImageRefusal, WithMirroringOffOnlyTheActiveFatIsReadAndWritten) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFat32Logical, scratch.path());
    std::vector<std::uint8_t> first_copy;
    PatchImage(image, [&](std::vector<std::uint8_t>& bytes, const TestImage& volume) {
        PutLe16(&bytes[volume.offset + 40], 0x81);  // mirroring off, copy 1 active
        const std::size_t start = FatStart(bytes, volume, 0);
        bytes[start + 100] ^= 0xFF;  // copy 0 differs; it is no longer read
        first_copy.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          bytes.begin() + static_cast<std::ptrdiff_t>(FatStart(bytes, volume, 1)));
    });
    {
        OpenVolume open = OpenTestVolume(image);
        const FatChangeResult saved = ChangeFatFiles(open.volume, SavedInstallation("\\KEL"));
        ASSERT_FALSE(Failed(saved.result)) << saved.result.reason;
    }
    const std::vector<std::uint8_t> bytes = ReadWholeFile(image.path);
    const std::size_t start = FatStart(bytes, image, 0);
    EXPECT_TRUE(std::equal(first_copy.begin(), first_copy.end(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(start)))
        << "the inactive copy is never written";
    OpenVolume open = OpenTestVolume(image);
    EXPECT_EQ(ReadFatFile(open.volume, "\\KEL\\KEL.COM", 1 << 20).bytes,
              SavedInstallation("").writes[0].bytes);
}

TEST(FatImageRefusal, ADamagedChainIsADataErrorAndStopsEveryWrite) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    // KEL.COM holds 5000 bytes: ten clusters of a floppy, from cluster 3 on (\KEL is 2).
    const auto set_entry = [](std::vector<std::uint8_t>& bytes, const TestImage& image,
                              std::uint32_t cluster, std::uint32_t value) {
        for (unsigned copy = 0; copy < 2; ++copy) {
            std::uint8_t* at = &bytes[FatStart(bytes, image, copy) + cluster + cluster / 2];
            std::uint32_t pair = Le16(at);
            pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
            PutLe16(at, pair);
        }
    };
    const struct {
        const char* name;
        Patch patch;
        const char* reason;
    } cases[] = {
        {"a loop", [&](auto& bytes, const auto& image) { set_entry(bytes, image, 5, 3); }, "loops"},
        {"a link out of the FAT",
         [&](auto& bytes, const auto& image) { set_entry(bytes, image, 5, 0xF00); },
         "leaves the FAT"},
        {"an early end", [&](auto& bytes, const auto& image) { set_entry(bytes, image, 5, 0xFFF); },
         "ends before its size"},
        {"a free cluster", [&](auto& bytes, const auto& image) { set_entry(bytes, image, 5, 0); },
         "runs into a free or bad cluster"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
        PatchImage(image, c.patch);
        const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
        {
            OpenVolume open = OpenTestVolume(image);
            const FatFileRead read = ReadFatFile(open.volume, "\\KEL\\KEL.COM", 1 << 20);
            EXPECT_EQ(read.result.error_number, 154);
            EXPECT_NE(read.result.reason.find(c.reason), std::string::npos) << read.result.reason;
            EXPECT_FALSE(Failed(ReadFatFile(open.volume, "\\KEL\\KEL.CFG", 100).result));
            FatFileSetChange change;
            change.writes = {{"\\KEL\\KEL.CFG", BytesOf("new"), false}};
            EXPECT_EQ(ChangeFatFiles(open.volume, change).result.error_number, 154);
            EXPECT_EQ(MakeFatFolder(open.volume, "\\NEW", {}).error_number, 154);
        }
        EXPECT_EQ(ReadWholeFile(image.path), before);
    }
}

TEST(FatImageRefusal, AnImageOpenedTwiceIsHeldByTheFirst) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    OpenVolume first = OpenTestVolume(image);
    EXPECT_FALSE(first.image->held_elsewhere);
    OpenVolume second = OpenTestVolume(image);
    EXPECT_TRUE(second.image->held_elsewhere);
    EXPECT_EQ(ReadFatFile(second.volume, "\\KEL\\KEL.CFG", 100).bytes,
              InstallationFiles()[2].bytes);
    const FatChangeResult refused = ChangeFatFiles(second.volume, SavedInstallation("\\KEL"));
    EXPECT_EQ(refused.result.error_number, 5);
    EXPECT_NE(refused.result.reason.find("the emulator may still have it mounted"),
              std::string::npos);
}

}  // namespace
