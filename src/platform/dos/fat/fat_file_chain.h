#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// The clusters of a file: its chain, which its size must fit exactly, and its bytes.

std::uint32_t ClustersForBytes(const FatGeometry& geometry, std::uint64_t bytes);

// An empty file has no cluster; any other has exactly as many as its size needs.
HostFileResult WalkFileChain(FatVolume& volume, const FatEntry& entry, std::string_view path,
                             std::vector<std::uint32_t>& clusters);

// The first length bytes that the clusters hold, read a run of neighbours at a time.
HostFileResult ReadChainBytes(FatVolume& volume, const std::vector<std::uint32_t>& clusters,
                              std::size_t length, std::vector<std::uint8_t>& bytes);

// Writes the bytes into the clusters, a run of neighbours at a time, the last cluster
// filled up with zeros.
HostFileResult WriteChainBytes(FatVolume& volume, const std::vector<std::uint32_t>& clusters,
                               const std::vector<std::uint8_t>& bytes);
