#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// The image read and written in bytes and sectors. The FAT, folder and FSInfo sectors
// read are kept, a bounded number of them, until the image changes.

// Reads what the image holds at offset; done is fewer at the image's end.
HostFileResult ReadImageBytes(FatImage& image, std::uint64_t offset, std::uint8_t* bytes,
                              std::size_t count, std::size_t& done);
// The whole count, or the volume is damaged: the file system places it beyond the image.
HostFileResult ReadVolumeBytes(FatVolume& volume, std::uint64_t offset, std::uint8_t* bytes,
                               std::size_t count);
HostFileResult LoadSector(FatVolume& volume, std::uint64_t offset, Sector& sector);
// Writes only inside the volume, and only inside the disk: never a VHD's footer.
HostFileResult WriteVolumeBytes(FatVolume& volume, std::uint64_t offset, const std::uint8_t* bytes,
                                std::size_t count);
// The sector as it now stands in the image, after a write.
void KeepSector(FatVolume& volume, std::uint64_t offset, const Sector& sector);
// Forgets every sector kept when something other than this volume wrote the image.
void ForgetSectorsIfImageChanged(FatVolume& volume);
void ForgetSectors(FatVolume& volume);

std::uint64_t SectorOffset(const FatGeometry& geometry, std::uint64_t sector);
std::uint64_t ClusterOffset(const FatGeometry& geometry, std::uint32_t cluster);
std::uint32_t ClusterBytes(const FatGeometry& geometry);
