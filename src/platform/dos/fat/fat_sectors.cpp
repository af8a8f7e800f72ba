/*
 * Turns sector and cluster numbers into image offsets and moves bytes between the image and
 * memory, with a store of whole sectors in the volume. Sector loads look in that store first and
 * go to the image only on a miss, through a read that treats a short count as damage. Writes go
 * straight to the image and leave the store as it was, so a caller that writes a kept sector must
 * also keep its new bytes or forget the old ones.
 */
#include "platform/dos/fat/fat_sectors.h"

#include "platform/dos/fat/fat_errors.h"

namespace {

// A quarter of a megabyte of sectors kept: more than a save needs, and no more memory.
constexpr std::size_t kMostKeptSectors = 512;

}  // namespace

std::uint64_t SectorOffset(const FatGeometry& geometry, std::uint64_t sector) {
    return geometry.volume_offset + sector * kSectorBytes;
}

std::uint64_t ClusterOffset(const FatGeometry& geometry, std::uint32_t cluster) {
    // Data clusters are numbered from 2, so with data from sector 100 and 4 sectors a cluster,
    // cluster 5 starts at sector 100 + 3 * 4 = 112. The cluster must be at least 2, or the
    // unsigned subtraction wraps.
    const std::uint64_t sector =
        geometry.first_data_sector +
        static_cast<std::uint64_t>(cluster - 2) * geometry.sectors_per_cluster;
    return SectorOffset(geometry, sector);
}

std::uint32_t ClusterBytes(const FatGeometry& geometry) {
    return geometry.sectors_per_cluster * static_cast<std::uint32_t>(kSectorBytes);
}

HostFileResult ReadImageBytes(FatImage& image, std::uint64_t offset, std::uint8_t* bytes,
                              std::size_t count, std::size_t& done) {
    done = 0;
    // Starting at or beyond the end is no error here: it succeeds with done at 0. It also keeps
    // the subtraction below from wrapping.
    if (offset >= image.disk_bytes) {
        return {};
    }
    const std::uint64_t room = image.disk_bytes - offset;
    const std::size_t asked = room < count ? static_cast<std::size_t>(room) : count;
    const HostFileResult read = image.io->ReadImage(offset, bytes, asked, done);
    image.bytes_read += done;
    return read;
}

HostFileResult ReadVolumeBytes(FatVolume& volume, std::uint64_t offset, std::uint8_t* bytes,
                               std::size_t count) {
    std::size_t done = 0;
    const HostFileResult read = ReadImageBytes(*volume.image, offset, bytes, count, done);
    if (Failed(read)) {
        return read;
    }
    if (done < count) {
        return DamageFound(volume, kDosSectorNotFound, "it reaches beyond the image's end");
    }
    return {};
}

HostFileResult LoadSector(FatVolume& volume, std::uint64_t offset, Sector& sector) {
    const auto kept = volume.sectors.find(offset);
    if (kept != volume.sectors.end()) {
        sector = kept->second;
        return {};
    }
    const HostFileResult read = ReadVolumeBytes(volume, offset, sector.data(), sector.size());
    // Only a sector read in full is kept, so a failed read is tried again next time.
    if (!Failed(read)) {
        KeepSector(volume, offset, sector);
    }
    return read;
}

HostFileResult WriteVolumeBytes(FatVolume& volume, std::uint64_t offset, const std::uint8_t* bytes,
                                std::size_t count) {
    const FatGeometry& geometry = volume.geometry;
    const std::uint64_t end = SectorOffset(geometry, geometry.total_sectors);
    // Both limits are needed, since the geometry may claim more sectors than the disk holds, and a
    // partition may end well before the disk does.
    if (offset < geometry.volume_offset || offset + count > end ||
        offset + count > volume.image->disk_bytes) {
        return DamageFound(volume, kDosSectorNotFound, "a write would leave the volume");
    }
    return volume.image->io->WriteImage(offset, bytes, count);
}

void KeepSector(FatVolume& volume, std::uint64_t offset, const Sector& sector) {
    // A full store is emptied at once instead of dropping single sectors. Replacing a sector
    // already kept adds nothing, so it doesn't trigger this. Callers of LoadSector hold copies,
    // which the clearing leaves intact.
    if (volume.sectors.size() >= kMostKeptSectors && !volume.sectors.contains(offset)) {
        volume.sectors.clear();
    }
    volume.sectors[offset] = sector;
}

void ForgetSectorsIfImageChanged(FatVolume& volume) {
    const FileStamp now = volume.image->io->ImageStamp();
    if (now != volume.image_stamp) {
        ForgetSectors(volume);
        volume.image_stamp = now;
    }
}

void ForgetSectors(FatVolume& volume) {
    volume.sectors.clear();
}
