// The repair of a save that ended before it was done: what its names and journal show is
// finished or put back, under the locks of the folders it changed.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/host/host_file_calls.h"
#include "platform/host/host_replace.h"
#include "platform/host/host_save_journal.h"

namespace {

// The names of one save in one folder.
struct TaggedNames {
    std::string tag;
    bool journal = false;
    bool undo = false;
    bool pointer = false;
    std::vector<std::filesystem::path> staged;  // .new.NAME
    std::vector<std::filesystem::path> kept;    // .old.NAME
    std::vector<std::filesystem::path> added;   // .add.NAME
};

struct FolderNames {
    std::vector<TaggedNames> saves;
    std::vector<std::filesystem::path> earlier;
};

TaggedNames& NamesOfTag(FolderNames& names, const std::string& tag) {
    for (TaggedNames& save : names.saves) {
        if (save.tag == tag) {
            return save;
        }
    }
    names.saves.push_back({tag, false, false, false, {}, {}, {}});
    return names.saves.back();
}

FolderNames ScanSaveNames(const std::filesystem::path& folder) {
    FolderNames names;
    ListHostFolder(folder, [&](HostNameView host_name, ListedKind kind) {
        if (kind == ListedKind::kFolder || kind == ListedKind::kOther) {
            return;
        }
        const SaveName name = ParseSaveName(host_name);
        if (name.kind == SaveNameKind::kNone) {
            return;
        }
        if (name.kind == SaveNameKind::kEarlier) {
            names.earlier.push_back(folder / std::filesystem::path(host_name));
            return;
        }
        TaggedNames& save = NamesOfTag(names, name.tag);
        const std::filesystem::path path = folder / std::filesystem::path(host_name);
        switch (name.kind) {
            case SaveNameKind::kJournal:
                save.journal = true;
                break;
            case SaveNameKind::kUndo:
                save.undo = true;
                break;
            case SaveNameKind::kPointer:
                save.pointer = true;
                break;
            case SaveNameKind::kNew:
                save.staged.push_back(path);
                break;
            case SaveNameKind::kOld:
                save.kept.push_back(path);
                break;
            default:
                save.added.push_back(path);
                break;
        }
    });
    return names;
}

TaggedNames NamesIn(const std::filesystem::path& folder, const std::string& tag) {
    FolderNames names = ScanSaveNames(folder);
    for (TaggedNames& save : names.saves) {
        if (save.tag == tag) {
            return save;
        }
    }
    return {tag, false, false, false, {}, {}, {}};
}

bool Exists(const std::filesystem::path& path) {
    return StatHostEntry(path).kind != HostEntryKind::kMissing;
}

// The file that a second name stands for: its name with the tag and the word taken off.
std::filesystem::path TargetOf(const std::filesystem::path& second_name) {
    const SaveName name = ParseSaveName(second_name.filename().native());
    return FolderOf(second_name) / name.target;
}

std::filesystem::path StagedOf(const std::filesystem::path& second_name, const std::string& tag) {
    return SaveNameIn(FolderOf(second_name), tag, SaveNameKind::kNew, TargetOf(second_name));
}

void RemoveEach(const std::vector<std::filesystem::path>& names) {
    for (const std::filesystem::path& name : names) {
        RemoveHostName(name);
    }
}

void RemoveNames(const TaggedNames& names, const std::filesystem::path& folder) {
    RemoveEach(names.staged);
    RemoveEach(names.kept);
    RemoveEach(names.added);
    if (names.journal) {
        RemoveHostName(SaveNameIn(folder, names.tag, SaveNameKind::kJournal));
    }
    if (names.undo) {
        RemoveHostName(SaveNameIn(folder, names.tag, SaveNameKind::kUndo));
    }
    if (names.pointer) {
        RemoveHostName(SaveNameIn(folder, names.tag, SaveNameKind::kPointer));
    }
}

// One save cut short: the folders of its files, and its names in each.
struct CutShort {
    std::filesystem::path folder;  // of its journal
    std::string tag;
    SavePlan plan;
    bool plan_read = false;
    std::vector<TaggedNames> names;  // by the folders of plan.folders, or the journal's alone
};

std::vector<std::filesystem::path> FoldersOf(const CutShort& save) {
    return save.plan_read ? save.plan.folders : std::vector<std::filesystem::path>{save.folder};
}

// Every name of the files written, in every folder of the save, was renamed.
bool AllRenamed(const CutShort& save) {
    bool any = false;
    for (const TaggedNames& names : save.names) {
        if (!names.staged.empty()) {
            return false;
        }
        any = any || !names.kept.empty() || !names.added.empty();
    }
    return any;
}

bool PutBackKept(const std::filesystem::path& kept, const std::string& tag, std::string& reason) {
    const std::filesystem::path target = TargetOf(kept);
    const bool renamed = !Exists(StagedOf(kept, tag));
    if (renamed || !Exists(target)) {
        const int error = RenameHostFileOver(kept, target);
        if (error != 0) {
            reason = FailedAt(HostStep::kRename, error, target).reason;
            return false;
        }
        return true;
    }
    RemoveHostName(kept);  // the target is still the old file
    return true;
}

// A new target goes again, unless something else stands there by now.
void TakeAwayAdded(const std::filesystem::path& added, const std::string& tag) {
    const std::filesystem::path target = TargetOf(added);
    if (!Exists(StagedOf(added, tag))) {
        const HostEntryStatus marker = StatHostEntry(added);
        const HostEntryStatus now = StatHostEntry(target);
        if (IsSameFile(marker.stamp, now.stamp) || marker.stamp.size == 0) {
            RemoveHostName(target);
        }
    }
    RemoveHostName(added);
}

void FlushEach(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        FlushHostFolder(folder);
    }
}

HostRepair PutBack(CutShort& save) {
    HostRepair repair{save.folder, HostRepairOutcome::kPutBack, {}};
    const std::filesystem::path journal = SaveNameIn(save.folder, save.tag, SaveNameKind::kJournal);
    const std::filesystem::path undo = SaveNameIn(save.folder, save.tag, SaveNameKind::kUndo);
    // Once it is the journal of a put-back, a repair cut short goes on putting back.
    if (Exists(journal)) {
        const int error = RenameHostFileOver(journal, undo);
        if (error != 0) {
            repair.outcome = HostRepairOutcome::kNotRepaired;
            repair.reason = FailedAt(HostStep::kRename, error, journal).reason;
            return repair;
        }
    }
    bool all_back = true;
    for (const TaggedNames& names : save.names) {
        for (const std::filesystem::path& kept : names.kept) {
            all_back = PutBackKept(kept, save.tag, repair.reason) && all_back;
        }
        for (const std::filesystem::path& added : names.added) {
            TakeAwayAdded(added, save.tag);
        }
        RemoveEach(names.staged);
    }
    if (!all_back) {
        repair.outcome = HostRepairOutcome::kNotRepaired;
        return repair;
    }
    FlushEach(FoldersOf(save));
    RemoveEach(save.plan.pointers);
    RemoveHostName(undo);
    return repair;
}

HostRepair Finish(CutShort& save) {
    std::vector<std::filesystem::path> erased_in;
    for (const PlannedErasure& erasure : save.plan.erasures) {
        const HostOldCopyFate fate =
            JudgeOldHostCopy(erasure, StatHostEntry(erasure.written).stamp);
        if (fate == HostOldCopyFate::kNotJudged && RemoveHostFile(erasure.path) == kDosNone) {
            erased_in.push_back(FolderOf(erasure.path));
        }
    }
    FlushEach(erased_in);
    RemoveHostName(SaveNameIn(save.folder, save.tag, SaveNameKind::kJournal));
    for (const TaggedNames& names : save.names) {
        RemoveEach(names.kept);
        RemoveEach(names.added);
    }
    RemoveEach(save.plan.pointers);
    return {save.folder, HostRepairOutcome::kFinished, {}};
}

// The folders whose locks a repair takes: of the files, the old copies and the pointers.
std::vector<std::filesystem::path> LockedFolders(const CutShort& save) {
    std::vector<std::filesystem::path> folders = FoldersOf(save);
    for (const PlannedErasure& erasure : save.plan.erasures) {
        folders.push_back(FolderOf(erasure.path));
    }
    for (const std::filesystem::path& pointer : save.plan.pointers) {
        folders.push_back(FolderOf(pointer));
    }
    return folders;
}

// The save whose journal (or journal of a put-back) is in folder. Its journal's words may
// be lost: then the names in that folder alone tell what it did, and nothing is erased.
HostRepair RepairSave(HostSave& locks, const std::filesystem::path& folder, const std::string& tag,
                      std::vector<std::filesystem::path>& made) {
    CutShort save{folder, tag, {}, false, {}};
    const std::filesystem::path journal = SaveNameIn(folder, tag, SaveNameKind::kJournal);
    const std::filesystem::path undo = SaveNameIn(folder, tag, SaveNameKind::kUndo);
    save.plan_read = ReadSavePlan(Exists(journal) ? journal : undo, save.plan);
    if (LockHostFolders(locks, LockedFolders(save)) != HostLocking::kLocked) {
        return HostRepair{folder, HostRepairOutcome::kNotRepaired,
                          "another kelconf is saving there"};
    }
    for (const std::filesystem::path& files_folder : FoldersOf(save)) {
        save.names.push_back(NamesIn(files_folder, tag));
    }
    const bool put_back = Exists(undo) || !Exists(journal) || !AllRenamed(save);
    const HostRepair repair = put_back ? PutBack(save) : Finish(save);
    if (put_back && repair.outcome == HostRepairOutcome::kPutBack) {
        made.insert(made.end(), save.plan.made_folders.begin(), save.plan.made_folders.end());
    }
    return repair;
}

// A journal beside old copies, or beside files of another folder, names the folder of the
// journal of its save. Where that journal is gone, the save was done.
HostRepair FollowPointer(HostSave& locks, const std::filesystem::path& pointer,
                         const std::string& tag, std::vector<std::filesystem::path>& made) {
    SavePlan plan;
    if (!ReadSavePlan(pointer, plan)) {
        RemoveHostName(pointer);  // cut short before its words: nothing else was made
        return HostRepair{FolderOf(pointer), HostRepairOutcome::kCleared, {}};
    }
    const std::filesystem::path& folder = plan.folders.front();
    if (LockHostFolders(locks, {folder}) != HostLocking::kLocked) {
        return HostRepair{folder, HostRepairOutcome::kNotRepaired,
                          "another kelconf is saving there"};
    }
    const TaggedNames names = NamesIn(folder, tag);
    HostRepair repair{FolderOf(pointer), HostRepairOutcome::kCleared, {}};
    if (names.journal || names.undo) {
        repair = RepairSave(locks, folder, tag, made);
    } else {
        RemoveNames(names, folder);  // the save was done: what it left goes
    }
    RemoveHostName(pointer);
    return repair;
}

bool IsSameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a == b || IsSameFile(StatHostEntry(a).stamp, StatHostEntry(b).stamp);
}

HostRepair RepairTag(HostSave& locks, const std::filesystem::path& folder, const TaggedNames& names,
                     std::vector<std::filesystem::path>& made) {
    const bool has_files = !names.staged.empty() || !names.kept.empty() || !names.added.empty();
    if (names.journal || names.undo) {
        const std::filesystem::path journal = SaveNameIn(
            folder, names.tag, names.journal ? SaveNameKind::kJournal : SaveNameKind::kUndo);
        SavePlan plan;
        if (!ReadSavePlan(journal, plan) && !has_files && names.journal) {
            RemoveHostName(journal);  // its save made nothing more here
            if (names.pointer) {
                RemoveHostName(SaveNameIn(folder, names.tag, SaveNameKind::kPointer));
            }
            return HostRepair{folder, HostRepairOutcome::kCleared, {}};
        }
        return RepairSave(locks, folder, names.tag, made);
    }
    if (names.pointer) {
        return FollowPointer(locks, SaveNameIn(folder, names.tag, SaveNameKind::kPointer),
                             names.tag, made);
    }
    RemoveNames(names, folder);
    return HostRepair{folder, HostRepairOutcome::kCleared, {}};
}

// Innermost first, each only while it holds nothing.
void RemoveMadeFolders(std::vector<std::filesystem::path> made) {
    std::reverse(made.begin(), made.end());
    for (const std::filesystem::path& folder : made) {
        RemoveHostFolder(folder);
    }
}

}  // namespace

std::vector<HostRepair> RepairHostFolder(const std::filesystem::path& folder) {
    HostSave locks;
    std::vector<HostRepair> repairs;
    if (LockHostFolders(locks, {folder}) != HostLocking::kLocked) {
        UnlockHostFolders(locks);
        return repairs;
    }
    const FolderNames names = ScanSaveNames(folder);
    std::vector<std::filesystem::path> made;
    bool cleared = !names.earlier.empty();
    RemoveEach(names.earlier);
    for (const TaggedNames& save : names.saves) {
        HostRepair repair = RepairTag(locks, folder, save, made);
        if (repair.outcome == HostRepairOutcome::kCleared && IsSameFolder(repair.folder, folder)) {
            cleared = true;
        } else {
            repairs.push_back(std::move(repair));
        }
    }
    if (cleared) {
        FlushHostFolder(folder);
        repairs.push_back({folder, HostRepairOutcome::kCleared, {}});
    }
    UnlockHostFolders(locks);
    RemoveMadeFolders(made);
    return repairs;
}
