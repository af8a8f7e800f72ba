// Changing a FAT volume: files written and removed together, folders made and removed,
// attributes set. Each plans first, reading only, then commits all or none.
#include <set>
#include <string>

#include "platform/dos/fat/fat_commit.h"
#include "platform/dos/fat/fat_directory.h"
#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_file_chain.h"
#include "platform/dos/fat/fat_planner.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/dos/file_service.h"

namespace {

// The attribute bits that a caller may change; the others in an entry, such as the folder bit, are
// kept as they are.
constexpr std::uint8_t kSettableAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;

// The folder that holds a path's last name, as the plan has it, and that name's entry.
struct PlannedPlace {
    // To be checked first: the folder and the slot are of use only when this has not failed.
    HostFileResult result;
    FatFolder* folder = nullptr;
    std::string name;
    // Stays -1 when the folder has no entry of that name, which is no failure here: each caller
    // decides what a missing entry means.
    int slot = -1;
};

// Splits off the last name and looks up the rest as folders in the plan, so changes planned
// earlier in the same set are seen. For "\KEL\KEL.COM" the folder is KEL and the name KEL.COM.
PlannedPlace PlaceInPlan(FatPlanner& planner, std::string_view path) {
    PlannedPlace place;
    std::vector<std::string> names = NamesOfPath(path);
    if (names.empty()) {
        // A path without names is the root, which has no entry of its own to write, remove or
        // change.
        place.result = {kDosAccessDenied, HostStep::kOpen, kReasonFolderInTheWay};
        return place;
    }
    place.name = names.back();
    names.pop_back();
    place.result = PlannedFolder(planner, names, place.folder);
    if (!Failed(place.result)) {
        place.slot = FindSlot(*place.folder, place.name);
    }
    return place;
}

// Needs a slot of 0 or more. The reference points into the folder's slots, so a caller that alters
// the entry works on a copy and hands it to SetSlot.
const RawEntry& SlotBytes(const PlannedPlace& place) {
    return place.folder->slots[static_cast<std::size_t>(place.slot)].bytes;
}

HostFileResult RefusedAsFile(const FatEntry& entry, bool clears_read_only) {
    if (entry.is_folder) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonFolderInTheWay};
    }
    if ((entry.attributes & kAttributeReadOnly) != 0 && !clears_read_only) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonReadOnly};
    }
    return {};
}

// The old file's entry keeps its name, so its long-name entries stay valid.
HostFileResult PlanRewrittenEntry(FatPlanner& planner, const PlannedPlace& place,
                                  const FatFileWrite& write, RawEntry& entry) {
    FatVolume& volume = *planner.volume;
    const FatEntry old = EntryOf(volume, place.folder->slots[static_cast<std::size_t>(place.slot)]);
    HostFileResult result = RefusedAsFile(old, write.clears_read_only);
    if (Failed(result)) {
        return result;
    }
    // The plan already holds a change to this entry, so two writes of the set name the same file;
    // the set is refused, or one would silently undo the other.
    if (planner.plan.entries.contains(old.entry_offset)) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonNamedTwice};
    }
    std::vector<std::uint32_t> clusters;
    // The old chain is put down to be freed, and PlanWrite allocates a chain for the new bytes. If
    // the walk fails, its result is returned at the end and the caller drops the whole plan.
    result = WalkFileChain(volume, old, write.path, clusters);
    planner.plan.frees.insert(planner.plan.frees.end(), clusters.begin(), clusters.end());
    entry = SlotBytes(place);
    // Byte 11 holds the attributes. With clears_read_only, 0x21 becomes 0x20; without it, a
    // read-only file was refused above, and only the archive bit is added.
    entry[11] = static_cast<std::uint8_t>(
        (entry[11] & ~(write.clears_read_only ? kAttributeReadOnly : 0)) | kAttributeArchive);
    return result;
}

// Settles the entry's slot first, then the clusters, and puts the entry into the plan last, when
// its first cluster and size are known. An existing file keeps its slot; a new one takes a free
// slot.
HostFileResult PlanWrite(FatPlanner& planner, const FatFileWrite& write) {
    PlannedPlace place = PlaceInPlan(planner, write.path);
    if (Failed(place.result)) {
        return place.result;
    }
    RawEntry entry{};
    HostFileResult result;
    if (place.slot >= 0) {
        result = PlanRewrittenEntry(planner, place, write, entry);
    } else {
        EntryName name{};
        if (!EntryNameOf(place.name, name)) {
            return {kDosFileNotFound, HostStep::kOpen, kReasonNoDosName};
        }
        entry = NewEntry(name, kAttributeArchive, planner.when);
        result = TakeFreeSlot(planner, *place.folder, place.slot);
    }
    std::vector<std::uint32_t> clusters;
    if (!Failed(result)) {
        const FatGeometry& geometry = planner.volume->geometry;
        result = AllocateChain(planner, ClustersForBytes(geometry, write.bytes.size()), clusters);
    }
    if (Failed(result)) {
        return result;
    }
    // The plan keeps a pointer to the bytes, not a copy, so the caller's write must stay alive
    // until the commit.
    planner.plan.data.push_back({clusters, &write.bytes});
    // An empty file has no chain, and its entry names cluster 0.
    SetFirstCluster(entry, clusters.empty() ? 0 : clusters[0]);
    PutLe32(&entry[28], static_cast<std::uint32_t>(write.bytes.size()));
    StampWritten(entry, planner.when);
    SetSlot(planner, *place.folder, place.slot, entry);
    return {};
}

HostFileResult PlanRemoval(FatPlanner& planner, std::string_view path) {
    PlannedPlace place = PlaceInPlan(planner, path);
    if (Failed(place.result)) {
        return place.result;
    }
    if (place.slot < 0) {
        return {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
    }
    FatVolume& volume = *planner.volume;
    const FatEntry old = EntryOf(volume, place.folder->slots[static_cast<std::size_t>(place.slot)]);
    // A removal never clears the read-only flag, so a read-only file is refused with 5, as is a
    // folder.
    HostFileResult result = RefusedAsFile(old, false);
    std::vector<std::uint32_t> clusters;
    if (!Failed(result)) {
        result = WalkFileChain(volume, old, path, clusters);
    }
    if (Failed(result)) {
        return result;
    }
    // Reached only when the file may go and its whole chain could be walked, so the clusters are
    // freed and the entry deleted together or not at all.
    planner.plan.frees.insert(planner.plan.frees.end(), clusters.begin(), clusters.end());
    DeleteSlot(planner, *place.folder, place.slot);
    return {};
}

// The "." and ".." entries of a new folder; ".." of a folder in the root names cluster 0.
std::vector<std::uint8_t> NewFolderCluster(const FatGeometry& geometry, std::uint32_t cluster,
                                           std::uint32_t parent, FatDateTime when) {
    // The zeros matter: an entry starting with a zero byte ends a folder, so all after ".." reads
    // as unused.
    std::vector<std::uint8_t> bytes(ClusterBytes(geometry), 0);
    EntryName dot{};
    dot.fill(' ');
    dot[0] = '.';
    RawEntry self = NewEntry(dot, kAttributeFolder, when);
    SetFirstCluster(self, cluster);
    // The same space-padded name now reads "..", since its first dot is still there.
    dot[1] = '.';
    RawEntry up = NewEntry(dot, kAttributeFolder, when);
    SetFirstCluster(up, parent);
    std::copy(self.begin(), self.end(), bytes.begin());
    std::copy(up.begin(), up.end(), bytes.begin() + kEntryBytes);
    return bytes;
}

HostFileResult PlanNewFolder(FatPlanner& planner, std::string_view path) {
    PlannedPlace place = PlaceInPlan(planner, path);
    if (Failed(place.result)) {
        return place.result;
    }
    EntryName name{};
    // Any entry of that name stands in the way, be it a file or a folder.
    if (place.slot >= 0) {
        return {kDosAccessDenied, HostStep::kOpen, "it exists already"};
    }
    if (!EntryNameOf(place.name, name)) {
        return {kDosPathNotFound, HostStep::kOpen, kReasonNoDosName};
    }
    FatFolder& folder = *place.folder;
    HostFileResult result = TakeFreeSlot(planner, folder, place.slot);
    std::vector<std::uint32_t> clusters;
    if (!Failed(result)) {
        result = AllocateChain(planner, 1, clusters);
    }
    if (Failed(result)) {
        return result;
    }
    FatPlan& plan = planner.plan;
    // The plan takes ownership of the cluster's bytes, because its data list only points at them
    // and they must outlast this function.
    plan.owned_bytes.push_back(NewFolderCluster(planner.volume->geometry, clusters[0],
                                                folder.first_cluster, planner.when));
    plan.data.push_back({clusters, &plan.owned_bytes.back()});
    RawEntry entry = NewEntry(name, kAttributeFolder, planner.when);
    SetFirstCluster(entry, clusters[0]);
    SetSlot(planner, folder, place.slot, entry);
    return {};
}

HostFileResult PlanFolderRemoval(FatPlanner& planner, std::string_view path) {
    PlannedPlace place = PlaceInPlan(planner, path);
    if (Failed(place.result)) {
        return place.result;
    }
    // A file of that name counts as no folder, and gives 3 just as a missing entry does.
    if (place.slot < 0 || (SlotBytes(place)[11] & kAttributeFolder) == 0) {
        return {kDosPathNotFound, HostStep::kOpen, kReasonMissing};
    }
    FatVolume& volume = *planner.volume;
    FatFolder inner;
    const FatEntry entry =
        EntryOf(volume, place.folder->slots[static_cast<std::size_t>(place.slot)]);
    const HostFileResult read = ReadFolderAt(volume, entry.first_cluster, path, inner);
    if (Failed(read)) {
        return read;
    }
    // Looks for one listed entry, which is enough to refuse with 5. The search stops at the end
    // slot, since what lies behind it is no part of the folder's contents.
    for (const FolderSlot& slot : inner.slots) {
        if (IsEndSlot(slot.bytes)) {
            break;
        }
        if (IsListedSlot(slot.bytes)) {
            return {kDosAccessDenied, HostStep::kWrite, kReasonNotEmpty};
        }
    }
    FatPlan& plan = planner.plan;
    // Reading the folder also gathered its clusters, so they are freed without walking the chain
    // again.
    plan.frees.insert(plan.frees.end(), inner.clusters.begin(), inner.clusters.end());
    DeleteSlot(planner, *place.folder, place.slot);
    return {};
}

// The one way out of a plan: a failed one ends the volume's planning state and passes the error on
// with nothing committed, and a good one goes to CommitFatPlan.
HostFileResult CommitPlanned(FatPlanner& planner, HostFileResult planned) {
    if (Failed(planned)) {
        if (planner.volume != nullptr) {
            planner.volume->planning = false;
        }
        return planned;
    }
    return CommitFatPlan(*planner.volume, planner.plan);
}

}  // namespace

// Plans all writes, then all removals, into one plan and commits it once, so the first refusal
// leaves the volume's files unchanged. The result carries the path at fault; a failure of the
// commit itself belongs to no single file and carries an empty path.
FatChangeResult ChangeFatFiles(FatVolume& volume, const FatFileSetChange& change) {
    FatPlanner planner;
    HostFileResult started = StartPlanning(planner, volume, change.when);
    if (Failed(started)) {
        return {started, change.writes.empty() ? "" : change.writes[0].path};
    }
    std::set<std::string> written;
    for (const FatFileWrite& write : change.writes) {
        const HostFileResult planned = PlanWrite(planner, write);
        if (Failed(planned)) {
            return {CommitPlanned(planner, planned), write.path};
        }
        // Paths are split and joined again before they are compared, so that writes and removals
        // are matched in one common form.
        written.insert(PathOfNames(NamesOfPath(write.path)));
    }
    for (const std::string& removal : change.removals) {
        // A file both written and removed is the file written; one removed twice goes once.
        if (!written.insert(PathOfNames(NamesOfPath(removal))).second) {
            continue;
        }
        const HostFileResult planned = PlanRemoval(planner, removal);
        if (Failed(planned)) {
            return {CommitPlanned(planner, planned), removal};
        }
    }
    return {CommitPlanned(planner, {}), ""};
}

HostFileResult MakeFatFolder(FatVolume& volume, std::string_view path, FatDateTime when) {
    FatPlanner planner;
    HostFileResult result = StartPlanning(planner, volume, when);
    if (!Failed(result)) {
        result = PlanNewFolder(planner, path);
    }
    return CommitPlanned(planner, result);
}

// No date is needed, as a removal writes no new entry.
HostFileResult RemoveFatFolder(FatVolume& volume, std::string_view path) {
    FatPlanner planner;
    HostFileResult result = StartPlanning(planner, volume, {});
    if (!Failed(result)) {
        result = PlanFolderRemoval(planner, path);
    }
    return CommitPlanned(planner, result);
}

HostFileResult SetFatAttributes(FatVolume& volume, std::string_view path, std::uint8_t attributes) {
    FatPlanner planner;
    HostFileResult result = StartPlanning(planner, volume, {});
    PlannedPlace place;
    if (!Failed(result)) {
        place = PlaceInPlan(planner, path);
        result = place.result;
    }
    if (!Failed(result) && place.slot < 0) {
        result = {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
    }
    if (Failed(result)) {
        return result;
    }
    RawEntry entry = SlotBytes(place);
    // Only the settable bits are replaced: a request of 0xFF sets 0x27 and leaves the rest of the
    // byte alone.
    entry[11] = static_cast<std::uint8_t>((entry[11] & ~kSettableAttributes) |
                                          (attributes & kSettableAttributes));
    if (entry == SlotBytes(place)) {
        return {};
    }
    SetSlot(planner, *place.folder, place.slot, entry);
    return CommitPlanned(planner, {});
}
