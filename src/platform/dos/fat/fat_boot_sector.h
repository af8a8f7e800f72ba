#pragma once

#include <cstdint>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"

// The boot sector of a FAT volume: its BIOS parameter block, and the FAT type that the
// count of clusters decides, whatever the label or the layout says.

enum class BootSectorKind {
    kFat,
    kNoFat,       // no BIOS parameter block that a FAT volume could have
    kSectorSize,  // a FAT volume with sectors of another size than 512 bytes
};

struct BootSectorReading {
    BootSectorKind kind = BootSectorKind::kNoFat;
    FatGeometry geometry;
    std::uint32_t sector_bytes = 0;
    bool dirty = false;  // the state byte says: not cleanly unmounted, or disk errors seen
};

BootSectorReading ReadBootSector(const Sector& sector, std::uint64_t volume_offset);
