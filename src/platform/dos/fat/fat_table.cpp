/*
 * Reads, follows, searches and changes the entries of the file allocation table for all three FAT
 * widths. Reading finds the entry's byte offset, collects its bytes through the kept sectors and
 * decodes them; the chain walk and the free-cluster search are loops over that read. Setting an
 * entry changes only the caller's map of sector images, so later reads still see the old value
 * until the caller writes the sectors out. That is why the search also needs the map of clusters
 * already taken.
 */
#include "platform/dos/fat/fat_table.h"

#include <algorithm>
#include <string>

#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_sectors.h"

namespace {

// A FAT32 entry uses only its low 28 bits; the top four are reserved.
constexpr std::uint32_t kFat32Mask = 0x0FFFFFFF;

// FAT12 packs two entries into three bytes, so an entry starts at one and a half times its cluster
// number, rounded down: cluster 5 at byte 7, halfway through it.
std::uint64_t FatEntryByte(const FatGeometry& geometry, std::uint32_t cluster) {
    const std::uint64_t start = SectorOffset(
        geometry, geometry.reserved_sectors +
                      static_cast<std::uint64_t>(geometry.active_fat) * geometry.fat_sectors);
    switch (geometry.type) {
        case FatType::kFat12:
            return start + cluster + cluster / 2;
        case FatType::kFat16:
            return start + static_cast<std::uint64_t>(cluster) * 2;
        default:
            return start + static_cast<std::uint64_t>(cluster) * 4;
    }
}

// A 12-bit entry always touches two bytes, so FAT12 reads as many as FAT16.
std::uint32_t EntryBytes(FatType type) {
    return type == FatType::kFat32 ? 4 : 2;
}

std::uint64_t SectorStart(std::uint64_t offset) {
    return offset - offset % kSectorBytes;
}

// The bytes of one entry, which on FAT12 may straddle two sectors.
HostFileResult LoadEntryBytes(FatVolume& volume, std::uint32_t cluster, std::uint8_t* bytes) {
    const std::uint64_t first = FatEntryByte(volume.geometry, cluster);
    Sector sector{};
    // All ones is no multiple of the sector size, so it never equals a sector start and the first
    // byte always loads its sector. A second load happens only on a straddle, as with FAT12
    // cluster 341, whose bytes are 511 and 512 of the table.
    std::uint64_t loaded = ~std::uint64_t{0};
    for (std::uint32_t i = 0; i < EntryBytes(volume.geometry.type); ++i) {
        const std::uint64_t at = first + i;
        if (SectorStart(at) != loaded) {
            loaded = SectorStart(at);
            if (volume.planning) {
                volume.fat_sectors_read.insert(loaded);
            }
            const HostFileResult read = LoadSector(volume, loaded, sector);
            if (Failed(read)) {
                return read;
            }
        }
        bytes[i] = sector[at - loaded];
    }
    return {};
}

std::uint32_t DecodeEntry(FatType type, std::uint32_t cluster, const std::uint8_t* bytes) {
    switch (type) {
        case FatType::kFat12: {
            // Even clusters have the low 12 bits of the pair, odd ones the high 12. With the bytes
            // 34 12 56 from offset 3, cluster 2 reads 0x1234 and gives 0x234, cluster 3 reads
            // 0x5612 and gives 0x561.
            const std::uint32_t pair = Le16(bytes);
            return (cluster & 1) ? pair >> 4 : pair & 0x0FFF;
        }
        case FatType::kFat16:
            return Le16(bytes);
        default:
            return Le32(bytes) & kFat32Mask;
    }
}

void EncodeEntry(FatType type, std::uint32_t cluster, std::uint32_t value, std::uint8_t* bytes) {
    switch (type) {
        case FatType::kFat12: {
            // The pair shares four bits with the neighbouring entry, so bytes must come in holding
            // the present contents. Setting odd cluster 3 to 0xFFF turns 0x5612 into 0xFFF2, and
            // the 2 that belongs to cluster 2 survives.
            std::uint32_t pair = Le16(bytes);
            pair = (cluster & 1) ? (pair & 0x000F) | ((value & 0x0FFF) << 4)
                                 : (pair & 0xF000) | (value & 0x0FFF);
            PutLe16(bytes, pair);
            break;
        }
        case FatType::kFat16:
            PutLe16(bytes, value);
            break;
        default:
            PutLe32(bytes, (Le32(bytes) & ~kFat32Mask) | (value & kFat32Mask));
    }
}

bool IsEndOfChain(FatType type, std::uint32_t value) {
    // Any of the eight highest values ends a chain, not just the mark written here: on FAT12 0xFF8
    // to 0xFFF.
    return value >= (EndOfChainMark(type) & ~std::uint32_t{7});
}

// Taken by value because sorting would destroy the chain order in the caller's list.
bool Loops(std::vector<std::uint32_t> clusters) {
    std::sort(clusters.begin(), clusters.end());
    return std::adjacent_find(clusters.begin(), clusters.end()) != clusters.end();
}

}  // namespace

std::uint32_t EndOfChainMark(FatType type) {
    switch (type) {
        case FatType::kFat12:
            return 0x0FFF;
        case FatType::kFat16:
            return 0xFFFF;
        default:
            return kFat32Mask;
    }
}

bool IsDataCluster(const FatGeometry& geometry, std::uint32_t value) {
    // The first test keeps the subtraction from wrapping for 0 and 1. With a cluster_count of 100
    // the valid numbers are 2 to 101.
    return value >= 2 && value - 2 < geometry.cluster_count;
}

HostFileResult ReadFatEntry(FatVolume& volume, std::uint32_t cluster, std::uint32_t& value) {
    std::uint8_t bytes[4] = {};
    const HostFileResult read = LoadEntryBytes(volume, cluster, bytes);
    // After a failed read this decodes zeros or half an entry, and a zero looks like a free
    // cluster, so callers check the result before the value.
    value = DecodeEntry(volume.geometry.type, cluster, bytes);
    return read;
}

HostFileResult WalkChain(FatVolume& volume, std::uint32_t first, std::uint32_t most_clusters,
                         std::string_view what, std::vector<std::uint32_t>& clusters) {
    clusters.clear();
    const std::string name(what);
    std::uint32_t cluster = first;
    for (;;) {
        // Tested before the entry is read, so a bad link never becomes an offset outside the
        // table. A first cluster of 0 fails here too, so a file without clusters must not be
        // walked.
        if (!IsDataCluster(volume.geometry, cluster)) {
            return DamageFound(volume, kDosDataError, "the chain of " + name + " leaves the FAT");
        }
        // This limit is what ends the walk on a looping chain. The extra cluster is added first so
        // that the repeat can show: with a limit of 2, the chain 5, 6, 5 is told as a loop, while
        // 5, 6, 7 is merely too long.
        if (clusters.size() >= most_clusters) {
            clusters.push_back(cluster);
            return DamageFound(
                volume, kDosDataError,
                "the chain of " + name + (Loops(clusters) ? " loops" : " is longer than its size"));
        }
        clusters.push_back(cluster);
        std::uint32_t next = 0;
        const HostFileResult read = ReadFatEntry(volume, cluster, next);
        if (Failed(read)) {
            return read;
        }
        if (IsEndOfChain(volume.geometry.type, next)) {
            return {};
        }
        // Clearing bit 3 of the end mark gives the bad-cluster mark, 0xFF7 on FAT12 and 0xFFF7 on
        // FAT16. Other values that are no data cluster, such as 1, are caught at the top of the
        // next round.
        if (next == 0 || next == (EndOfChainMark(volume.geometry.type) & ~std::uint32_t{8})) {
            return DamageFound(volume, kDosDataError,
                               "the chain of " + name + " runs into a free or bad cluster");
        }
        cluster = next;
    }
}

HostFileResult FindFreeClusters(FatVolume& volume, std::uint32_t count, std::uint32_t start,
                                const std::map<std::uint32_t, std::uint32_t>& taken,
                                std::vector<std::uint32_t>& found) {
    found.clear();
    const FatGeometry& geometry = volume.geometry;
    if (!IsDataCluster(geometry, start)) {
        start = 2;
    }
    std::uint32_t cluster = start;
    // Counting the clusters looked at, not comparing with start, bounds the search to one round.
    // With 100 clusters and a start of 100 it goes 100, 101, 2, 3 and on to 99.
    for (std::uint32_t looked = 0; looked < geometry.cluster_count && found.size() < count;
         ++looked) {
        std::uint32_t value = 0;
        const HostFileResult read = ReadFatEntry(volume, cluster, value);
        if (Failed(read)) {
            return read;
        }
        if (value == 0 && !taken.contains(cluster)) {
            found.push_back(cluster);
        }
        cluster = IsDataCluster(geometry, cluster + 1) ? cluster + 1 : 2;
    }
    // On a full disk found still holds the clusters that were free; they are not enough and must
    // not be used as a result.
    if (found.size() < count) {
        return {kDosDiskWriteFault, HostStep::kWrite, kReasonDiskFull};
    }
    return {};
}

HostFileResult SetFatEntryIn(FatVolume& volume, std::map<std::uint64_t, Sector>& sectors,
                             std::uint32_t cluster, std::uint32_t value) {
    const std::uint64_t first = FatEntryByte(volume.geometry, cluster);
    const std::uint32_t length = EntryBytes(volume.geometry.type);
    std::uint8_t bytes[4] = {};
    // The first pass gathers the old bytes and the second puts the new ones back. Both sectors of
    // a straddling entry are thus loaded before any byte changes, and a failed read cannot leave
    // half an entry set.
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint64_t at = first + i;
            const std::uint64_t start = SectorStart(at);
            if (!sectors.contains(start)) {
                const HostFileResult read = LoadSector(volume, start, sectors[start]);
                if (Failed(read)) {
                    // The subscript above created the map entry before the read, so it is removed
                    // again; otherwise a later call would take the unread sector for a loaded one.
                    sectors.erase(start);
                    return read;
                }
            }
            if (pass == 0) {
                bytes[i] = sectors[start][at - start];
            } else {
                sectors[start][at - start] = bytes[i];
            }
        }
        if (pass == 0) {
            EncodeEntry(volume.geometry.type, cluster, value, bytes);
        }
    }
    return {};
}

bool FatEntryOneIsClean(FatType type, std::uint32_t value) {
    switch (type) {
        case FatType::kFat16:
            // Both flag bits must be set: 0x7FFF has lost the top one and is not clean. FAT12
            // keeps no such flags and so passes by default.
            return (value & 0xC000) == 0xC000;
        case FatType::kFat32:
            return (value & 0x0C000000) == 0x0C000000;
        default:
            return true;
    }
}
