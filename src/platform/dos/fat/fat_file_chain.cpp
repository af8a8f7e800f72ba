/*
 * Moves file contents between memory and the clusters of a chain. WalkFileChain turns an entry
 * into its list of clusters and checks it against the size; ReadChainBytes then takes such a list,
 * and WriteChainBytes one of clusters to fill. Both join neighbouring clusters into runs through
 * RunLength, so that each run needs few disk calls.
 */
#include "platform/dos/fat/fat_file_chain.h"

#include <algorithm>
#include <string>

#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"

namespace {

// The number of clusters from index on that follow one another on the disk.
std::size_t RunLength(const std::vector<std::uint32_t>& clusters, std::size_t index) {
    // The index must be within the list, as one cluster is always counted. For clusters 5, 6, 7,
    // 20 the run is 3 long from index 0 and 1 from index 3.
    std::size_t length = 1;
    while (index + length < clusters.size() &&
           clusters[index + length] == clusters[index] + length) {
        ++length;
    }
    return length;
}

}  // namespace

std::uint32_t ClustersForBytes(const FatGeometry& geometry, std::uint64_t bytes) {
    const std::uint64_t cluster_bytes = ClusterBytes(geometry);
    // Rounds up: with clusters of 4096 bytes, 4096 bytes need one cluster, 4097 need two and 0
    // need none.
    return static_cast<std::uint32_t>((bytes + cluster_bytes - 1) / cluster_bytes);
}

HostFileResult WalkFileChain(FatVolume& volume, const FatEntry& entry, std::string_view path,
                             std::vector<std::uint32_t>& clusters) {
    clusters.clear();
    const std::string name(path);
    const std::uint32_t needed = ClustersForBytes(volume.geometry, entry.size);
    // An empty file owns no cluster, so its entry must say 0, and there is no chain to walk.
    if (needed == 0) {
        if (entry.first_cluster != 0) {
            return DamageFound(volume, kDosDataError, name + " is empty, yet has clusters");
        }
        return {};
    }
    const HostFileResult walked = WalkChain(volume, entry.first_cluster, needed, name, clusters);
    if (Failed(walked)) {
        return walked;
    }
    if (clusters.size() < needed) {
        return DamageFound(volume, kDosDataError, "the chain of " + name + " ends before its size");
    }
    return {};
}

HostFileResult ReadChainBytes(FatVolume& volume, const std::vector<std::uint32_t>& clusters,
                              std::size_t length, std::vector<std::uint8_t>& bytes) {
    bytes.assign(length, 0);
    const std::size_t cluster_bytes = ClusterBytes(volume.geometry);
    std::size_t done = 0;
    for (std::size_t i = 0; i < clusters.size() && done < length;) {
        const std::size_t run = RunLength(clusters, i);
        // The last run is cut to the length asked for, so the unused end of the last cluster is
        // not read.
        const std::size_t count = std::min(run * cluster_bytes, length - done);
        const HostFileResult read = ReadVolumeBytes(
            volume, ClusterOffset(volume.geometry, clusters[i]), bytes.data() + done, count);
        if (Failed(read)) {
            return read;
        }
        done += count;
        i += run;
    }
    return {};
}

// The bytes fill every cluster but the last, which is filled up with zeros.
HostFileResult WriteChainBytes(FatVolume& volume, const std::vector<std::uint32_t>& clusters,
                               const std::vector<std::uint8_t>& bytes) {
    const std::size_t cluster_bytes = ClusterBytes(volume.geometry);
    std::size_t done = 0;
    for (std::size_t i = 0; i < clusters.size();) {
        const std::size_t run = RunLength(clusters, i);
        // Done grows by whole runs and can pass the end of the bytes; the minimum keeps the
        // unsigned difference from wrapping.
        const std::size_t left = bytes.size() - std::min(done, bytes.size());
        // Whole clusters go straight from the caller's buffer. For 9000 bytes in a run of three
        // 4096-byte clusters, 8192 are written this way.
        const std::size_t whole =
            std::min(run * cluster_bytes, left / cluster_bytes * cluster_bytes);
        const std::uint64_t offset = ClusterOffset(volume.geometry, clusters[i]);
        HostFileResult written;
        if (whole > 0) {
            written = WriteVolumeBytes(volume, offset, bytes.data() + done, whole);
        }
        if (!Failed(written) && whole < run * cluster_bytes) {
            // In that case the last cluster gets the other 808 bytes and 3288 zeros, so nothing of
            // its former content stays behind the file's end.
            std::vector<std::uint8_t> last(cluster_bytes, 0);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done + whole),
                        std::min(left - whole, cluster_bytes), last.begin());
            written = WriteVolumeBytes(volume, offset + whole, last.data(), last.size());
        }
        if (Failed(written)) {
            return written;
        }
        done += run * cluster_bytes;
        i += run;
    }
    return {};
}
