/*
 * Builds a 2880-sector FAT12 floppy image in memory and writes it out in one go. Only the boot
 * sector and the start of both FATs are filled in; the zeros elsewhere already mean free clusters
 * and an empty root directory.
 */
#include "fat/blank_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/dos/fat/fat_bytes.h"
#include "support/fat_tools.h"

namespace {

constexpr std::uint32_t kSectors = 2880;
constexpr std::uint32_t kFatSectors = 9;

}  // namespace

void WriteBlankFloppyImage(const std::filesystem::path& path) {
    std::vector<std::uint8_t> image(kSectors * kSectorBytes, 0);
    std::uint8_t* boot = image.data();
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::copy_n("MSDOS5.0", 8, boot + 3);
    PutLe16(boot + 11, 512);
    boot[13] = 1;  // sectors per cluster
    PutLe16(boot + 14, 1);
    boot[16] = 2;
    PutLe16(boot + 17, 224);
    PutLe16(boot + 19, kSectors);
    boot[21] = 0xF0;
    PutLe16(boot + 22, kFatSectors);
    PutLe16(boot + 24, 18);
    PutLe16(boot + 26, 2);
    boot[38] = 0x29;
    PutLe32(boot + 39, 0x1234ABCD);
    std::copy_n("NO NAME    FAT12   ", 19, boot + 43);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        // The copies start at sectors 1 and 10, behind the boot sector. The three bytes fill the
        // two reserved 12-bit entries.
        std::uint8_t* fat = image.data() + (1 + copy * kFatSectors) * kSectorBytes;
        fat[0] = 0xF0;
        fat[1] = 0xFF;
        fat[2] = 0xFF;
    }
    WriteWholeFile(path, image);
}
