/*
 * Checks which files are accepted as FAT images and in what words the others are refused: images
 * of other programs, a CD, plain text, large sectors, a partition that is cut off. Files made by
 * tools or by hand pass through OpenImageAndVolume, which returns the outcome of the stage that
 * refused. Boot sectors built in memory go straight to ReadBootSector, with no file involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "platform/dos/fat/fat_boot_sector.h"
#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"
#include "support/fat_tools.h"

namespace {

// Gives the result of the first stage that refuses: the volume is tried only when the image itself
// opened. Image and volume are released on return, so a test can rewrite the same path and call
// this again. A partition of -1 leaves the choice to OpenFatVolume.
FatOpenResult OpenImageAndVolume(const std::filesystem::path& path, int partition = -1) {
    std::shared_ptr<FatImage> image;
    FatOpenResult result = OpenFatImage(image, path);
    if (!Failed(result)) {
        FatVolume volume;
        result = OpenFatVolume(volume, image, partition);
    }
    return result;
}

TEST(FatImageForms, DiskImagesOfOtherProgramsAreRefusedWithTheWayToARawCopy) {
    SKIP_WITHOUT_TOOLS("qemu-img");
    const struct {
        const char* command;
        const char* form;
    } cases[] = {
        {"qemu-img create -q -f qcow2 IMAGE 16M", "a qcow2 image"},
        {"qemu-img create -q -f vdi IMAGE 16M", "a VDI image"},
        {"qemu-img create -q -f vmdk IMAGE 16M", "a VMDK image"},
        {"qemu-img create -q -f vpc -o subformat=dynamic IMAGE 16M", "a dynamic VHD image"},
        {"qemu-img create -q -f vhdx IMAGE 16M", "a VHDX image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        ScratchFolder scratch;
        const auto path = scratch.path() / "disk";
        std::string command = c.command;
        // Every command must contain the word IMAGE: without it find returns npos and replace
        // throws. The 5 is the length of that word.
        command.replace(command.find("IMAGE"), 5, ShellQuoted(path));
        ASSERT_EQ(RunCommand(command), 0);
        const FatOpenResult result = OpenImageAndVolume(path);
        EXPECT_EQ(result.refusal, FatRefusal::kOtherForm);
        EXPECT_EQ(result.message, path.string() + " is " + c.form +
                                      ", which kelconf cannot read; qemu-img convert -O raw "
                                      "makes a raw copy that it can read");
    }
}

TEST(FatImageForms, ADifferencingVhdAndFilesThatAreNoImageAreNamed) {
    ScratchFolder scratch;
    const auto path = scratch.path() / "disk";
    std::vector<std::uint8_t> vhd(4096, 0);
    // The same mark goes at the start and in the last 512 bytes, here at offsets 0 and 3584, as a
    // VHD keeps a copy of its footer in front. The 4 in byte 63 is the low byte of the big-endian
    // disk type and means differencing.
    for (const std::size_t at : {std::size_t{0}, vhd.size() - 512}) {
        std::copy_n("conectix", 8, vhd.begin() + static_cast<std::ptrdiff_t>(at));
        vhd[at + 63] = 4;
    }
    WriteWholeFile(path, vhd);
    FatOpenResult result = OpenImageAndVolume(path);
    EXPECT_EQ(result.refusal, FatRefusal::kOtherForm);
    EXPECT_NE(result.message.find("a differencing VHD image"), std::string::npos);

    std::vector<std::uint8_t> cd(64 * 1024, 0);
    // The mark of a CD's first volume descriptor, at sector 16 of 2048 bytes, which is 0x8000. The
    // octal escape ends after three digits, so the C stays a letter; a hexadecimal escape would
    // swallow it.
    std::copy_n("\001CD001", 6, cd.begin() + 0x8000);
    WriteWholeFile(path, cd);
    result = OpenImageAndVolume(path);
    EXPECT_EQ(result.refusal, FatRefusal::kNotAnImage);
    EXPECT_EQ(result.message, path.string() + " is a CD image, which holds no FAT file system");

    // At 23 bytes the text is shorter than one sector, so the refusal must also work when no whole
    // boot sector can be read.
    WriteWholeFile(path, BytesOf("[sdl]\nfullscreen=false\n"));
    result = OpenImageAndVolume(path);
    EXPECT_EQ(result.refusal, FatRefusal::kNotAnImage);
    EXPECT_EQ(result.message, path.string() +
                                  " is no disk image that kelconf can read: neither a FAT file "
                                  "system nor a partition table");
}

TEST(FatImageForms, SectorsOfAnotherSizeAreRefusedPlainly) {
    SKIP_WITHOUT_TOOLS("mkfs.fat");
    ScratchFolder scratch;
    const auto path = scratch.path() / "big-sectors.img";
    // mkfs.fat counts in blocks of 1024 bytes, so 8192 makes an image of 8 MiB.
    ASSERT_EQ(RunCommand("mkfs.fat -C -S 4096 " + ShellQuoted(path) + " 8192 >/dev/null"), 0);
    const FatOpenResult result = OpenImageAndVolume(path);
    EXPECT_EQ(result.refusal, FatRefusal::kSectorSize);
    EXPECT_EQ(
        result.message,
        path.string() + " has sectors of 4096 bytes; kelconf reads only sectors of 512 bytes");
}

TEST(FatImageForms, AFloppyHasNoPartitionAndAPartitionPastTheEndIsRefused) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "sfdisk");
    ScratchFolder scratch;
    const TestImage floppy = MakeFloppyImage(scratch.path());
    // Asking for a partition by number is refused on a floppy, even for 0, instead of being
    // ignored.
    FatOpenResult result = OpenImageAndVolume(floppy.path, 0);
    EXPECT_EQ(result.refusal, FatRefusal::kNoSuchPartition);
    EXPECT_EQ(result.message,
              floppy.path.string() + " is a floppy or superfloppy image, which has no partitions");

    const TestImage disk = MakeFat16MbrImage(scratch.path());
    // The cut leaves the partition table at the front intact, so the entry is still found and its
    // end now lies past the file's.
    ASSERT_EQ(RunCommand("truncate -s 32M " + ShellQuoted(disk.path)), 0);
    result = OpenImageAndVolume(disk.path);
    EXPECT_EQ(result.refusal, FatRefusal::kDamaged);
    EXPECT_EQ(result.message,
              "partition 0 of " + disk.path.string() + " reaches beyond the image's end");
}

// A boot sector of 512-byte sectors and one sector a cluster, with room in its FAT for
// every count tried, labelled "FAT12" whatever its count.
Sector BootSectorOf(std::uint32_t clusters, bool fat32_layout) {
    Sector sector{};
    sector[0] = 0xEB;
    sector[1] = 0x3C;
    sector[2] = 0x90;
    PutLe16(&sector[11], 512);
    sector[13] = 1;
    sector[16] = 2;
    sector[21] = 0xF8;
    // Sectors in front of the first cluster: the reserved ones, two FATs and, outside FAT32, the
    // root directory.
    std::uint32_t before_data = 0;
    if (fat32_layout) {
        PutLe16(&sector[14], 32);
        // 600 sectors of 4-byte entries hold 76800, enough for the 65525 clusters tried and the
        // two reserved entries.
        PutLe32(&sector[36], 600);
        PutLe32(&sector[44], 2);
        before_data = 32 + 2 * 600;
    } else {
        PutLe16(&sector[14], 1);
        PutLe16(&sector[17], 512);
        PutLe16(&sector[22], 256);
        // 1 reserved sector, 512 of FATs and 32 for a root directory of 512 entries of 32 bytes
        // make 545. A FAT of 256 sectors has 65536 two-byte entries, and 65525 clusters need
        // 65527.
        before_data = 1 + 2 * 256 + 32;
    }
    // With one sector a cluster the total is a plain sum: 4085 clusters give 545 + 4085 = 4630
    // sectors. The 16-bit total at offset 19 stays zero, which sends a reader to this 32-bit
    // field.
    PutLe32(&sector[32], before_data + clusters);
    std::copy_n("FAT12   ", 8, sector.begin() + 54);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

TEST(FatBootSector, TheTypeFollowsTheCountOfClustersNotTheLabelOrTheLayout) {
    // The counts sit on both sides of the two limits: FAT12 ends at 4084 clusters and FAT16 at
    // 65524.
    const struct {
        std::uint32_t clusters;
        bool fat32_layout;
        BootSectorKind kind;
        FatType type;
    } cases[] = {
        {4084, false, BootSectorKind::kFat, FatType::kFat12},
        {4085, false, BootSectorKind::kFat, FatType::kFat16},
        {65524, false, BootSectorKind::kFat, FatType::kFat16},
        {65525, false, BootSectorKind::kNoFat, FatType::kFat12},  // a FAT16 layout cannot hold it
        {65524, true, BootSectorKind::kNoFat, FatType::kFat12},   // nor a FAT32 layout fewer
        {65525, true, BootSectorKind::kFat, FatType::kFat32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clusters) + (c.fat32_layout ? " in a FAT32 layout" : ""));
        const BootSectorReading reading =
            ReadBootSector(BootSectorOf(c.clusters, c.fat32_layout), 0);
        EXPECT_EQ(reading.kind, c.kind);
        // A sector refused as no FAT has no geometry to compare, so the type in those rows is
        // never looked at.
        if (reading.kind == BootSectorKind::kFat) {
            EXPECT_EQ(reading.geometry.type, c.type);
            EXPECT_EQ(reading.geometry.cluster_count, c.clusters);
        }
    }
}

}  // namespace
