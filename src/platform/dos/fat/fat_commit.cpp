/*
 * Turns a planned change of a volume into whole-sector images, then writes them in an order that
 * lets a failure be undone. CommitFatPlan has the images built, the FAT copies compared and the
 * old sectors collected before it writes anything. The new contents are written before the journal
 * exists; the three sets of images come after it, and PutBack answers for a failure there. FAT
 * offsets are worked out in the active copy, and InCopy moves them to the others. KeepWritten
 * hands the new images to the volume's kept sectors only after every write has succeeded.
 */
#include "platform/dos/fat/fat_commit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_file_chain.h"
#include "platform/dos/fat/fat_journal.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"

namespace {

using SectorImages = std::map<std::uint64_t, Sector>;

// Fails the range test in ApplyFsInfo when read from the disk, so a count that was unknown is
// written back as unknown.
constexpr std::uint32_t kUnknownCount = 0xFFFFFFFF;

// The sector images of each step, keyed by their offset in the image.
struct CommitSteps {
    SectorImages chains;   // the new chains, in every FAT copy written
    SectorImages entries;  // the folder sectors
    SectorImages frees;    // the old chains freed, in every copy, and the FSInfo sector
    // The sectors as they were before the change, one record for each offset that any of the three
    // steps writes.
    std::vector<JournalRecord> journal;
};

// Widened before the multiplication, so the product is formed in 64 bits.
std::uint64_t FatCopyBytes(const FatGeometry& geometry) {
    return static_cast<std::uint64_t>(geometry.fat_sectors) * kSectorBytes;
}

std::uint64_t ActiveFatStart(const FatGeometry& geometry) {
    return SectorOffset(geometry, geometry.reserved_sectors) +
           geometry.active_fat * FatCopyBytes(geometry);
}

// The copies that a change writes: all of them, or the active one when mirroring is off.
std::vector<std::uint32_t> CopiesWritten(const FatGeometry& geometry) {
    std::vector<std::uint32_t> copies;
    for (std::uint32_t copy = 0; copy < geometry.fat_count; ++copy) {
        if (geometry.mirrored || copy == geometry.active_fat) {
            copies.push_back(copy);
        }
    }
    return copies;
}

// Keeps the distance from the start of the active copy and applies it to another copy. If the FAT
// area starts at 16384, a copy takes 4096 bytes and copy 1 is active, then offset 20992 lies 512
// bytes into it and becomes 16896 in copy 0. The offset must lie in the active copy, as the
// subtraction is unsigned.
std::uint64_t InCopy(const FatGeometry& geometry, std::uint64_t active_offset, std::uint32_t copy) {
    return active_offset - ActiveFatStart(geometry) +
           SectorOffset(geometry, geometry.reserved_sectors) + copy * FatCopyBytes(geometry);
}

// Every copy that mirroring keeps alike must hold the same bytes in each sector the change
// reads or rewrites.
HostFileResult CheckFatCopiesAgree(FatVolume& volume) {
    const FatGeometry& geometry = volume.geometry;
    // With mirroring off the other copies may rightly differ, and a single copy has nothing to be
    // compared with.
    if (!geometry.mirrored || geometry.fat_count < 2) {
        return {};
    }
    // BuildSteps adds the sectors it rewrites to this set, so it must run first. The same image is
    // later written to every copy, which would wipe out any difference not noticed here.
    for (const std::uint64_t offset : volume.fat_sectors_read) {
        Sector active{};
        HostFileResult read = LoadSector(volume, offset, active);
        for (std::uint32_t copy = 0; copy < geometry.fat_count && !Failed(read); ++copy) {
            Sector other{};
            read = LoadSector(volume, InCopy(geometry, offset, copy), other);
            if (!Failed(read) && other != active) {
                return DamageFound(volume, kDosDataError, "the copies of its FAT differ");
            }
        }
        if (Failed(read)) {
            return read;
        }
    }
    return {};
}

// A sector of a cluster that the change fills anew: the new bytes, not the old ones.
bool NewContentOf(const FatVolume& volume, const FatPlan& plan, std::uint64_t offset,
                  Sector& sector) {
    const std::uint32_t cluster_bytes = ClusterBytes(volume.geometry);
    for (const FatDataWrite& write : plan.data) {
        for (std::size_t i = 0; i < write.clusters.size(); ++i) {
            const std::uint64_t start = ClusterOffset(volume.geometry, write.clusters[i]);
            if (offset < start || offset >= start + cluster_bytes) {
                continue;
            }
            sector.fill(0);
            // The place of the sector within the whole new content. With clusters of 2048 bytes, a
            // sector 512 bytes into the second cluster is at 2560; if the content has 2600 bytes,
            // 40 are copied and the rest of the sector stays zero.
            const std::size_t at = i * cluster_bytes + (offset - start);
            if (at < write.bytes->size()) {
                std::copy_n(write.bytes->begin() + static_cast<std::ptrdiff_t>(at),
                            std::min(kSectorBytes, write.bytes->size() - at), sector.begin());
            }
            return true;
        }
    }
    return false;
}

// Lays each changed entry over the image of its sector, so that neighbouring entries keep their
// bytes and several changes in one sector add up.
HostFileResult ApplyEntries(FatVolume& volume, const FatPlan& plan, SectorImages& sectors) {
    for (const auto& [offset, entry] : plan.entries) {
        const std::uint64_t start = offset - offset % kSectorBytes;
        // The new contents are not on the disk yet when this runs. A folder sector in a cluster
        // about to be filled must therefore start from the plan's bytes; the loaded ones would be
        // stale, and the entries step would write them over the new folder.
        if (!sectors.contains(start) && !NewContentOf(volume, plan, start, sectors[start])) {
            const HostFileResult read = LoadSector(volume, start, sectors[start]);
            if (Failed(read)) {
                return read;
            }
        }
        std::memcpy(sectors[start].data() + (offset - start), entry.data(), entry.size());
    }
    return {};
}

// The FSInfo counts follow the change where they were known; else they stay "unknown".
HostFileResult ApplyFsInfo(FatVolume& volume, const FatPlan& plan, SectorImages& sectors) {
    const FatGeometry& geometry = volume.geometry;
    if (geometry.type != FatType::kFat32 || geometry.fsinfo_sector == 0) {
        return {};
    }
    const std::uint64_t offset = SectorOffset(geometry, geometry.fsinfo_sector);
    Sector sector{};
    const HostFileResult read = LoadSector(volume, offset, sector);
    // A sector without both marks is left alone, and the successful read is returned, so a missing
    // FSInfo does not stop the change.
    if (Failed(read) || Le32(&sector[0]) != 0x41615252 || Le32(&sector[484]) != 0x61417272) {
        return read;
    }
    const std::uint32_t free_count = Le32(&sector[488]);
    const std::uint64_t freed = plan.frees.size();
    std::uint32_t updated = kUnknownCount;
    // The second test keeps the subtraction from going below zero. With 100 clusters free, 3 freed
    // and 5 taken, the new count is 98; with 1 free and the same change it would be negative, so
    // the count becomes unknown.
    if (free_count <= geometry.cluster_count && free_count + freed >= plan.allocated) {
        updated = static_cast<std::uint32_t>(free_count + freed - plan.allocated);
    }
    PutLe32(&sector[488], updated);
    if (plan.last_allocated != 0) {
        PutLe32(&sector[492], plan.last_allocated);
    }
    // Placed among the frees, so it is written in the last step, when the counts come true.
    sectors[offset] = sector;
    return {};
}

// Works on the active FAT copy alone and spreads the finished images over the copies afterwards.
// Nothing is written here.
HostFileResult BuildSteps(FatVolume& volume, const FatPlan& plan, CommitSteps& steps) {
    SectorImages chains;
    HostFileResult built;
    for (auto it = plan.links.begin(); it != plan.links.end() && !Failed(built); ++it) {
        built = SetFatEntryIn(volume, chains, it->first, it->second);
    }
    // The frees start from the sectors that already hold the new links. A sector may have both a
    // new link and a freed cluster; built from the old bytes, its last write would wipe out the
    // link that the first step made.
    SectorImages frees = chains;
    for (std::size_t i = 0; i < plan.frees.size() && !Failed(built); ++i) {
        built = SetFatEntryIn(volume, frees, plan.frees[i], 0);
    }
    if (!Failed(built)) {
        built = ApplyEntries(volume, plan, steps.entries);
    }
    if (Failed(built)) {
        return built;
    }
    for (const std::uint32_t copy : CopiesWritten(volume.geometry)) {
        for (const auto& [offset, sector] : chains) {
            steps.chains[InCopy(volume.geometry, offset, copy)] = sector;
        }
        for (const auto& [offset, sector] : frees) {
            steps.frees[InCopy(volume.geometry, offset, copy)] = sector;
        }
    }
    for (const auto& [offset, sector] : chains) {
        volume.fat_sectors_read.insert(offset);
    }
    for (const auto& [offset, sector] : frees) {
        volume.fat_sectors_read.insert(offset);
    }
    return ApplyFsInfo(volume, plan, steps.frees);
}

// Must run before anything is written, as it takes the sectors' present bytes for the old ones. A
// sector in both the chains and the frees is read once and gets one record.
HostFileResult JournalSteps(FatVolume& volume, CommitSteps& steps) {
    SectorImages old;
    for (const SectorImages* images : {&steps.chains, &steps.entries, &steps.frees}) {
        for (const auto& [offset, sector] : *images) {
            if (!old.contains(offset)) {
                const HostFileResult read = LoadSector(volume, offset, old[offset]);
                if (Failed(read)) {
                    return read;
                }
            }
        }
    }
    for (const auto& [offset, sector] : old) {
        steps.journal.push_back({offset, sector});
    }
    return {};
}

// The flush ends the step: its sectors are handed to the disk before the next step, which relies
// on them, begins. An entry must not reach the disk ahead of the chain it points to.
HostFileResult WriteSectors(FatVolume& volume, const SectorImages& sectors) {
    for (const auto& [offset, sector] : sectors) {
        const HostFileResult written =
            WriteVolumeBytes(volume, offset, sector.data(), sector.size());
        if (Failed(written)) {
            return written;
        }
    }
    return volume.image->io->FlushImage();
}

// A cluster taken may have been a folder's before: what was kept of it is forgotten.
void ForgetClusters(FatVolume& volume, const std::vector<std::uint32_t>& clusters) {
    for (const std::uint32_t cluster : clusters) {
        const std::uint64_t first = ClusterOffset(volume.geometry, cluster);
        for (std::uint32_t i = 0; i < volume.geometry.sectors_per_cluster; ++i) {
            volume.sectors.erase(first + static_cast<std::uint64_t>(i) * kSectorBytes);
        }
    }
}

// No journal is needed yet: the clusters are free in the FAT on the disk, so a failure here leaves
// files and folders as they were.
HostFileResult WriteNewContents(FatVolume& volume, const FatPlan& plan) {
    for (const FatDataWrite& write : plan.data) {
        ForgetClusters(volume, write.clusters);
        const HostFileResult written = WriteChainBytes(volume, write.clusters, *write.bytes);
        if (Failed(written)) {
            return written;
        }
    }
    return volume.image->io->FlushImage();
}

HostFileResult WriteJournal(FatVolume& volume, const CommitSteps& steps) {
    FatImageIo& io = *volume.image->io;
    // The image's size goes into the journal along with the old sectors.
    HostFileResult written = io.WriteJournal(EncodeJournal(steps.journal, io.ImageStamp().size));
    if (!Failed(written)) {
        written = io.FlushJournal();
    }
    if (Failed(written)) {
        // No FAT or folder sector has been changed at this point, so a half-written journal has
        // nothing to undo and is dropped.
        io.RemoveJournal();
    }
    return written;
}

// After a failure past the journal: the old sectors back, then the journal gone. Where
// that fails too, the journal stays to repair the image on the next run.
void PutBack(FatVolume& volume, const CommitSteps& steps) {
    FatImageIo& io = *volume.image->io;
    // After a failed write the kept sectors may no longer match the image, so they are dropped
    // before the old bytes go back.
    ForgetSectors(volume);
    // The order of the two tests matters: when putting back fails, the journal is not removed, as
    // it then holds the only way to repair the image.
    if (Failed(PutBackFromJournal(io, steps.journal)) || Failed(io.RemoveJournal())) {
        volume.image->write_stop = "a change could not be put back; its journal " +
                                   HostPathText(HostJournalPathOf(volume.image->path)) +
                                   " puts the image back on the next run";
    }
}

void KeepWritten(FatVolume& volume, const CommitSteps& steps) {
    // Same order as the writes, so for a sector in both the chains and the frees the later image
    // is the one kept.
    for (const SectorImages* images : {&steps.chains, &steps.entries, &steps.frees}) {
        for (const auto& [offset, sector] : *images) {
            KeepSector(volume, offset, sector);
        }
    }
}

}  // namespace

HostFileResult CommitFatPlan(FatVolume& volume, const FatPlan& plan) {
    volume.planning = false;
    if (plan.data.empty() && plan.links.empty() && plan.entries.empty() && plan.frees.empty()) {
        return {};
    }
    CommitSteps steps;
    HostFileResult result = BuildSteps(volume, plan, steps);
    if (!Failed(result)) {
        result = CheckFatCopiesAgree(volume);
    }
    if (!Failed(result)) {
        result = JournalSteps(volume, steps);
    }
    if (!Failed(result)) {
        result = WriteNewContents(volume, plan);
    }
    if (!Failed(result)) {
        result = WriteJournal(volume, steps);
    }
    // Up to here a failure needs no undoing, since no sector in use has been rewritten.
    if (Failed(result)) {
        return result;
    }
    result = WriteSectors(volume, steps.chains);
    if (!Failed(result)) {
        result = WriteSectors(volume, steps.entries);
    }
    if (!Failed(result)) {
        result = WriteSectors(volume, steps.frees);
    }
    if (!Failed(result)) {
        // A failure to remove the journal counts as a failure of the change: a journal left behind
        // would undo it on the next run, so it is undone now.
        result = volume.image->io->RemoveJournal();
    }
    if (Failed(result)) {
        PutBack(volume, steps);
        return result;
    }
    KeepWritten(volume, steps);
    // EntryOf builds the stamps of files from this one, so it must follow the image's new state.
    volume.image_stamp = volume.image->io->ImageStamp();
    return {};
}
