/*
 * Collects the changes to a FAT volume in a plan, without writing to the image. StartPlanning must
 * come first: it clears the planner, checks that the volume may be written and picks where the
 * search for free clusters begins. Folders are then read once through PlannedFolder and edited in
 * memory, and each edit also goes into the plan as a changed entry, FAT link or cluster of data.
 * Later steps therefore build on the results of earlier ones.
 */
#include "platform/dos/fat/fat_planner.h"

#include <cstring>

#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"
#include "platform/dos/file_service.h"

namespace {

// The FSInfo sector's hint on FAT32, where it is one; else the FAT's start.
std::uint32_t FreeSearchStart(FatVolume& volume) {
    const FatGeometry& geometry = volume.geometry;
    if (geometry.type != FatType::kFat32 || geometry.fsinfo_sector == 0) {
        return 2;
    }
    Sector sector{};
    // The hint is a mere convenience, so a failed read or a wrong signature is not reported; the
    // search then starts at 2, the first data cluster.
    if (Failed(LoadSector(volume, SectorOffset(geometry, geometry.fsinfo_sector), sector)) ||
        Le32(&sector[484]) != 0x61417272) {
        return 2;
    }
    const std::uint32_t hint = Le32(&sector[492]);
    // The value 0xFFFFFFFF, which stands for an unknown hint, is no data cluster and also gives 2.
    return IsDataCluster(geometry, hint) ? hint : 2;
}

HostFileResult ReadNamedFolder(FatVolume& volume, const std::vector<std::string>& names,
                               FatFolder& folder) {
    if (names.empty()) {
        return ReadRootFolder(volume, folder);
    }
    const std::string path = PathOfNames(names);
    const FatPlace place = PlaceOfPath(volume, path);
    if (Failed(place.result)) {
        return place.result;
    }
    return ReadFolderInSlot(volume, place.folder, place.slot, path, kReasonFolderMissing,
                            kReasonFolderMissing, folder);
}

bool IsFixedRoot(const FatVolume& volume, const FatFolder& folder) {
    // On FAT12 and FAT16 the root lies outside the clusters and has a fixed size, while the root
    // of FAT32 is a chain like any other folder.
    return folder.first_cluster == 0 && volume.geometry.type != FatType::kFat32;
}

HostFileResult GrowFolder(FatPlanner& planner, FatFolder& folder) {
    FatVolume& volume = *planner.volume;
    if (IsFixedRoot(volume, folder)) {
        return {kDosAccessDenied, HostStep::kWrite, kReasonRootFull};
    }
    const std::uint32_t cluster_bytes = ClusterBytes(volume.geometry);
    // The limit is tested with the new cluster counted in, before anything is allocated.
    if ((folder.clusters.size() + 1) * cluster_bytes > kMostFolderBytes) {
        return {kDosAccessDenied, HostStep::kWrite, kReasonFolderFull};
    }
    std::vector<std::uint32_t> added;
    const HostFileResult allocated = AllocateChain(planner, 1, added);
    if (Failed(allocated)) {
        return allocated;
    }
    // The old last cluster must be linked before the new one is appended, or back() would name the
    // new cluster and link it to itself.
    planner.plan.links[folder.clusters.back()] = added[0];
    folder.clusters.push_back(added[0]);
    // The new cluster is written as zeros, because leftover bytes would be read as entries. The
    // plan keeps a pointer to this buffer, so owned_bytes must not move its elements as it grows.
    planner.plan.owned_bytes.emplace_back(cluster_bytes, 0);
    planner.plan.data.push_back({added, &planner.plan.owned_bytes.back()});
    const std::uint64_t offset = ClusterOffset(volume.geometry, added[0]);
    for (std::uint32_t at = 0; at < cluster_bytes; at += kEntryBytes) {
        folder.slots.push_back({offset + at, RawEntry{}});
    }
    return {};
}

}  // namespace

HostFileResult StartPlanning(FatPlanner& planner, FatVolume& volume, FatDateTime when) {
    planner = {};
    planner.volume = &volume;
    planner.when = when;
    const HostFileResult refusal = WriteRefusal(volume);
    if (Failed(refusal)) {
        return refusal;
    }
    // Sectors kept from before may be out of date, and FreeSearchStart below already loads one.
    ForgetSectorsIfImageChanged(volume);
    volume.fat_sectors_read.clear();
    volume.planning = true;
    planner.search_from = FreeSearchStart(volume);
    return {};
}

HostFileResult PlannedFolder(FatPlanner& planner, const std::vector<std::string>& names,
                             FatFolder*& folder) {
    const std::string key = PathOfNames(names);
    auto found = planner.folders.find(key);
    // A folder that was read before is handed out again with its planned edits; reading it anew
    // would bring back the old entries. A failed read is not kept.
    if (found == planner.folders.end()) {
        FatFolder read;
        const HostFileResult result = ReadNamedFolder(*planner.volume, names, read);
        if (Failed(result)) {
            return result;
        }
        found = planner.folders.emplace(key, std::move(read)).first;
    }
    folder = &found->second;
    return {};
}

// Finds the first unused slot and grows the folder by a cluster when there is none. The slot is
// not marked as taken: the caller has to fill it with SetSlot before asking again, or it gets the
// same one.
HostFileResult TakeFreeSlot(FatPlanner& planner, FatFolder& folder, int& slot) {
    for (std::size_t i = 0;; ++i) {
        if (i == folder.slots.size()) {
            const HostFileResult grown = GrowFolder(planner, folder);
            if (Failed(grown)) {
                return grown;
            }
        }
        if (!IsUnusedSlot(folder.slots[i].bytes)) {
            continue;
        }
        // Past the first unused end entry DOS reads nothing; the one after it must end the
        // folder in its place.
        const bool ends = IsEndSlot(folder.slots[i].bytes);
        if (ends && i + 1 < folder.slots.size() && !IsEndSlot(folder.slots[i + 1].bytes)) {
            SetSlot(planner, folder, static_cast<int>(i + 1), RawEntry{});
        }
        slot = static_cast<int>(i);
        return {};
    }
}

// Changes the folder in memory and the plan together. The plan is keyed by the entry's offset in
// the image, so a second change to a slot replaces the first.
void SetSlot(FatPlanner& planner, FatFolder& folder, int slot, const RawEntry& bytes) {
    FolderSlot& place = folder.slots[static_cast<std::size_t>(slot)];
    place.bytes = bytes;
    planner.plan.entries[place.offset] = bytes;
}

void DeleteSlot(FatPlanner& planner, FatFolder& folder, int slot) {
    RawEntry entry = folder.slots[static_cast<std::size_t>(slot)].bytes;
    // The checksum covers the short name, so it must be computed before the first byte becomes the
    // deleted mark.
    const std::uint8_t checksum = LongNameChecksum(entry);
    entry[0] = kDeletedMark;
    SetSlot(planner, folder, slot, entry);
    // The parts of a long name lie before the short entry in reverse order. With two parts, slot -
    // 1 starts with 0x01 and slot - 2 with 0x42, where 0x40 marks the last part. Anything that
    // does not fit this order or the checksum belongs to another entry and is left alone.
    std::uint8_t ordinal = 1;
    for (int i = slot - 1; i >= 0; --i, ++ordinal) {
        RawEntry name = folder.slots[static_cast<std::size_t>(i)].bytes;
        if (!IsLongNameSlot(name) || IsUnusedSlot(name) || name[13] != checksum ||
            (name[0] & 0x1F) != ordinal) {
            break;
        }
        const bool last = (name[0] & 0x40) != 0;
        name[0] = kDeletedMark;
        SetSlot(planner, folder, i, name);
        if (last) {
            break;
        }
    }
}

HostFileResult AllocateChain(FatPlanner& planner, std::uint32_t count,
                             std::vector<std::uint32_t>& clusters) {
    clusters.clear();
    if (count == 0) {
        return {};
    }
    FatVolume& volume = *planner.volume;
    const HostFileResult found =
        FindFreeClusters(volume, count, planner.search_from, planner.plan.links, clusters);
    if (Failed(found)) {
        return found;
    }
    // Clusters 5, 6 and 9 become the links 5 to 6, 6 to 9 and 9 to the end mark, and the next
    // search starts at 10.
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        planner.plan.links[clusters[i]] =
            i + 1 < clusters.size() ? clusters[i + 1] : EndOfChainMark(volume.geometry.type);
    }
    planner.plan.allocated += count;
    planner.plan.last_allocated = clusters.back();
    planner.search_from = clusters.back() + 1;
    return {};
}

// Builds a short entry with its creation and write times set. First cluster and size stay 0, as in
// an empty file, until the caller fills them in.
RawEntry NewEntry(const EntryName& name, std::uint8_t attributes, FatDateTime when) {
    RawEntry entry{};
    std::memcpy(entry.data(), name.data(), name.size());
    entry[11] = attributes;
    PutLe16(&entry[14], when.time);
    PutLe16(&entry[16], when.date);
    StampWritten(entry, when);
    return entry;
}

void StampWritten(RawEntry& entry, FatDateTime when) {
    // The access stamp at offset 18 has a date but no time.
    PutLe16(&entry[18], when.date);
    PutLe16(&entry[22], when.time);
    PutLe16(&entry[24], when.date);
}
