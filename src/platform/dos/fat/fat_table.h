#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// The file allocation table, read an entry at a time from the active copy, through the
// sectors kept, so that only the sectors a chain or a search touches are read.

std::uint32_t EndOfChainMark(FatType type);
bool IsDataCluster(const FatGeometry& geometry, std::uint32_t value);

HostFileResult ReadFatEntry(FatVolume& volume, std::uint32_t cluster, std::uint32_t& value);

// Follows a chain from its first cluster to its end mark. More than most_clusters, a link
// that leaves the FAT, or a free or bad cluster on the way, is damage that names what.
HostFileResult WalkChain(FatVolume& volume, std::uint32_t first, std::uint32_t most_clusters,
                         std::string_view what, std::vector<std::uint32_t>& clusters);

// Free clusters from start on, round the FAT once, passing over those taken already; fewer
// than count found is a full disk (101).
HostFileResult FindFreeClusters(FatVolume& volume, std::uint32_t count, std::uint32_t start,
                                const std::map<std::uint32_t, std::uint32_t>& taken,
                                std::vector<std::uint32_t>& found);

// Sets an entry in sector images of the active copy, keyed by offset; a sector not there
// yet is read first. The reserved bits of a FAT32 entry keep their value.
HostFileResult SetFatEntryIn(FatVolume& volume, std::map<std::uint64_t, Sector>& sectors,
                             std::uint32_t cluster, std::uint32_t value);

// The value of entry 1, whose top bits tell a clean shutdown and no hard error (FAT16, FAT32).
bool FatEntryOneIsClean(FatType type, std::uint32_t value);
