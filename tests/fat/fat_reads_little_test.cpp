#include <gtest/gtest.h>

#include <string>

#include "fat/fat_engine_fixture.h"
#include "fat/faulty_image_io.h"
#include "support/fat_tools.h"

namespace {

// On a 2 GiB FAT32 volume each FAT copy is 2 MiB: a run that opens it, reads the
// installation and saves it reads the boot sector, the FAT sectors its chains and the
// search for free clusters touch, and the folders on the way, never a whole FAT.
TEST(FatImageReadsLittle, ASaveOnALargeFat32ImageReadsAFewSectorsOfItsFat) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeLargeFat32Image(scratch.path());
    PutFolder(image, "\\KEL");
    for (const ImageFile& file : InstallationFiles()) {
        PutFile(image, file.path, file.bytes);
    }
    OpenedImage opened = OpenWithFault(image.path);
    ASSERT_FALSE(Failed(opened.result)) << opened.result.message;
    FatVolume volume;
    ASSERT_FALSE(Failed(OpenFatVolume(volume, opened.image)));
    for (const ImageFile& file : InstallationFiles()) {
        EXPECT_EQ(ReadFatFile(volume, file.path, 1 << 20).bytes, file.bytes);
    }
    const std::uint64_t read_at_start = opened.io->bytes_read();
    ASSERT_FALSE(Failed(ChangeFatFiles(volume, SavedInstallation("\\KEL")).result));
    const std::uint64_t read_by_save = opened.io->bytes_read() - read_at_start;
    RecordProperty("bytes_read_at_start", std::to_string(read_at_start));
    RecordProperty("bytes_read_by_save", std::to_string(read_by_save));
    RecordProperty("bytes_written_by_save", std::to_string(opened.io->bytes_written()));
    std::printf("read at start %llu, read by the save %llu, written by the save %llu\n",
                static_cast<unsigned long long>(read_at_start),
                static_cast<unsigned long long>(read_by_save),
                static_cast<unsigned long long>(opened.io->bytes_written()));
    const std::uint64_t file_bytes = 5000 + 1800 + 10;
    EXPECT_LT(read_at_start, file_bytes + 64 * 1024);
    EXPECT_LT(read_by_save, 16 * 1024u);
}

}  // namespace
