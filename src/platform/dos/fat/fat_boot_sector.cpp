/*
 * Judges from the bytes of one sector whether a FAT volume starts there, and works out where its
 * FATs, root folder and data lie. ReadBootSector goes through the checks in order: the look of the
 * sector, its sector size, the layout, then the FAT32 fields, which need the layout's cluster
 * count. The first check that fails ends the reading, and the geometry is handed over only once
 * all have passed. No state is kept between calls.
 */
#include "platform/dos/fat/fat_boot_sector.h"

namespace {

constexpr std::uint32_t kMostFat12Clusters = 4084;
constexpr std::uint32_t kMostFat16Clusters = 65524;
constexpr std::uint32_t kMostFat32Clusters = 0x0FFFFFF5;
constexpr std::uint8_t kStateDirty = 0x01;
constexpr std::uint8_t kStateDiskErrors = 0x02;

bool IsPowerOfTwo(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// Either a jump opcode or the closing 55 AA is enough, but the media byte must fit in both cases.
bool LooksLikeABootSector(const Sector& sector) {
    const bool jumps = sector[0] == 0xEB || sector[0] == 0xE9;
    const bool signed_off = sector[510] == 0x55 && sector[511] == 0xAA;
    const std::uint8_t media = sector[21];
    return (jumps || signed_off) && (media == 0xF0 || media >= 0xF8);
}

FatType TypeOfClusterCount(std::uint32_t clusters) {
    if (clusters <= kMostFat12Clusters) {
        return FatType::kFat12;
    }
    return clusters <= kMostFat16Clusters ? FatType::kFat16 : FatType::kFat32;
}

// Entries that the FAT's sectors hold room for.
std::uint64_t FatEntryRoom(FatType type, std::uint32_t fat_sectors) {
    // Widened before multiplying, so that a large FAT does not overflow 32 bits. FAT12 packs two
    // entries into three bytes: 9 sectors are 4608 bytes, room for 3072 entries.
    const std::uint64_t bytes = static_cast<std::uint64_t>(fat_sectors) * kSectorBytes;
    switch (type) {
        case FatType::kFat12:
            return bytes * 2 / 3;
        case FatType::kFat16:
            return bytes / 2;
        default:
            return bytes / 4;
    }
}

bool ReadLayout(const Sector& sector, FatGeometry& geometry) {
    geometry.sectors_per_cluster = sector[13];
    geometry.reserved_sectors = Le16(&sector[14]);
    geometry.fat_count = sector[16];
    geometry.root_entries = Le16(&sector[17]);
    const std::uint32_t total16 = Le16(&sector[19]);
    const std::uint32_t fat16_size = Le16(&sector[22]);
    // A zero in the 16-bit field means that the 32-bit field holds the count; the FAT size below
    // follows the same rule.
    geometry.total_sectors = total16 != 0 ? total16 : Le32(&sector[32]);
    geometry.fat_sectors = fat16_size != 0 ? fat16_size : Le32(&sector[36]);
    if (!IsPowerOfTwo(geometry.sectors_per_cluster) || geometry.reserved_sectors == 0 ||
        geometry.fat_count == 0 || geometry.fat_count > 4 || geometry.fat_sectors == 0) {
        return false;
    }
    geometry.root_sectors =
        (geometry.root_entries * 32 + static_cast<std::uint32_t>(kSectorBytes) - 1) /
        static_cast<std::uint32_t>(kSectorBytes);
    // With 1 reserved sector, 2 FATs of 9 sectors and 224 root entries, the root takes 14 sectors
    // and the data starts at 1 + 18 + 14 = 33. Of 2880 sectors, 2847 are left, which at one sector
    // per cluster makes FAT12.
    const std::uint64_t before_data =
        geometry.reserved_sectors +
        static_cast<std::uint64_t>(geometry.fat_count) * geometry.fat_sectors +
        geometry.root_sectors;
    if (before_data >= geometry.total_sectors) {
        return false;
    }
    geometry.first_root_sector = static_cast<std::uint32_t>(before_data - geometry.root_sectors);
    geometry.first_data_sector = static_cast<std::uint32_t>(before_data);
    geometry.cluster_count = static_cast<std::uint32_t>((geometry.total_sectors - before_data) /
                                                        geometry.sectors_per_cluster);
    geometry.type = TypeOfClusterCount(geometry.cluster_count);
    if (geometry.cluster_count == 0 || geometry.cluster_count > kMostFat32Clusters) {
        return false;
    }
    // The cluster count decides the type, but the fields must be laid out to match: a volume where
    // the two disagree about FAT32 is refused.
    const bool fat32_layout = fat16_size == 0 && geometry.root_entries == 0;
    if ((geometry.type == FatType::kFat32) != fat32_layout) {
        return false;
    }
    // The FAT's first two entries stand for no cluster, hence the 2 added.
    return FatEntryRoom(geometry.type, geometry.fat_sectors) >=
           static_cast<std::uint64_t>(geometry.cluster_count) + 2;
}

bool ReadFat32Fields(const Sector& sector, FatGeometry& geometry) {
    const std::uint32_t flags = Le16(&sector[40]);
    // Bit 7 turns mirroring off, and the low four bits then name the one FAT in use.
    geometry.mirrored = (flags & 0x80) == 0;
    geometry.active_fat = geometry.mirrored ? 0 : flags & 0x0F;
    geometry.root_cluster = Le32(&sector[44]);
    const std::uint32_t fsinfo = Le16(&sector[48]);
    // A sector number outside the reserved area is dropped to 0 and does not refuse the volume.
    geometry.fsinfo_sector = fsinfo != 0 && fsinfo < geometry.reserved_sectors ? fsinfo : 0;
    // Clusters are numbered from 2, so with 100 clusters the root may start at 2 to 101. Testing
    // for 2 first keeps the subtraction from wrapping.
    return geometry.active_fat < geometry.fat_count && geometry.root_cluster >= 2 &&
           geometry.root_cluster - 2 < geometry.cluster_count;
}

// The state byte stands in the extended parameter block, which a boot signature marks.
bool StateSaysDirty(const Sector& sector, FatType type) {
    const std::size_t block = type == FatType::kFat32 ? 64 : 36;
    const std::uint8_t signature = sector[block + 2];
    if (signature != 0x28 && signature != 0x29) {
        return false;
    }
    return (sector[block + 1] & (kStateDirty | kStateDiskErrors)) != 0;
}

}  // namespace

BootSectorReading ReadBootSector(const Sector& sector, std::uint64_t volume_offset) {
    BootSectorReading reading;
    if (!LooksLikeABootSector(sector)) {
        return reading;
    }
    reading.sector_bytes = Le16(&sector[11]);
    if (reading.sector_bytes != kSectorBytes) {
        const bool sized = reading.sector_bytes >= 128 && reading.sector_bytes <= 32768 &&
                           IsPowerOfTwo(reading.sector_bytes);
        reading.kind = sized ? BootSectorKind::kSectorSize : BootSectorKind::kNoFat;
        return reading;
    }
    FatGeometry geometry;
    geometry.volume_offset = volume_offset;
    if (!ReadLayout(sector, geometry) ||
        (geometry.type == FatType::kFat32 && !ReadFat32Fields(sector, geometry))) {
        return reading;
    }
    reading.kind = BootSectorKind::kFat;
    reading.geometry = geometry;
    reading.dirty = StateSaysDirty(sector, geometry.type);
    return reading;
}
