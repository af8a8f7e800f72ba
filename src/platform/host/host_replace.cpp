// The save transaction, once for every host: lock, journal, stage with second names,
// rename, flush, erase the old copies of a move, and put back or discard. The host calls
// it stands on are in host_file_calls.h; its names and journal in host_save_journal.h.
#include "platform/host/host_replace.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/byte_digest.h"
#include "platform/host/host_file_calls.h"
#include "platform/host/host_save_journal.h"
#include "platform/host/host_terminal.h"

namespace {

constexpr int kMostTagsTried = 100;
// How long a save waits for another kelconf that holds a folder it saves into.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

HostFileResult WriteAll(HostFile& file, const std::uint8_t* bytes, std::size_t size,
                        const std::filesystem::path& name) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t written = 0;
        const int error = WriteHostBytes(file, bytes + done, size - done, written);
        if (error != 0) {
            return FailedAt(HostStep::kWrite, error, name);
        }
        if (written == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite, "the disk took no more bytes"};
        }
        done += written;
    }
    return {};
}

HostCommit FailedFile(const HostFileResult& result, std::size_t file) {
    HostCommit commit;
    commit.result = result;
    commit.failed_file = file;
    return commit;
}

// --- Locks

const HostFolderLock* LockOf(const HostSave& save, const std::filesystem::path& folder) {
    for (const HostFolderLock& lock : save.locks) {
        if (lock.folder == folder) {
            return &lock;
        }
    }
    return nullptr;
}

bool IsLockedUnderAnotherPath(HostSave& save, const std::filesystem::path& folder) {
    const FileStamp identity = StatHostEntry(folder).stamp;
    for (HostFolderLock& lock : save.locks) {
        if (lock.identity == FileStamp{}) {
            lock.identity = StatHostEntry(lock.folder).stamp;
        }
        if (IsSameFile(lock.identity, identity)) {
            return true;
        }
    }
    save.locks.push_back({folder, -1, identity});
    return false;
}

// A request to end, or the break key, stops the wait: the save is then refused.
bool WaitForLock(HostFolderLock& lock) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (TryLockHostFolder(lock.folder, lock.handle) != HostLockTry::kHeld) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || TerminationSignal() != 0 ||
            BreakRequested()) {
            return false;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

std::intptr_t LockHandleOf(const HostSave& save, const std::filesystem::path& folder) {
    const HostFolderLock* lock = LockOf(save, folder);
    return lock != nullptr ? lock->handle : -1;
}

// Each folder once, in the order given.
template <typename Take>
void ForEachFolderOnce(const std::vector<std::filesystem::path>& folders, Take take) {
    std::vector<std::filesystem::path> seen;
    for (const std::filesystem::path& folder : folders) {
        if (std::find(seen.begin(), seen.end(), folder) == seen.end()) {
            seen.push_back(folder);
            take(folder);
        }
    }
}

std::vector<std::filesystem::path> TargetFolders(const HostSave& save) {
    std::vector<std::filesystem::path> folders;
    for (const HostFileToSave& file : save.files) {
        if (std::find(folders.begin(), folders.end(), FolderOf(file.target.path)) ==
            folders.end()) {
            folders.push_back(FolderOf(file.target.path));
        }
    }
    return folders;
}

bool IsTargetFolder(const HostSave& save, const std::filesystem::path& folder) {
    const std::vector<std::filesystem::path> folders = TargetFolders(save);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) {
        return true;
    }
    // The same folder under another path was locked once, as the folder of a target.
    const HostFolderLock* lock = LockOf(save, folder);
    if (lock == nullptr || lock->handle != -1 || lock->identity == FileStamp{}) {
        return false;
    }
    for (const std::filesystem::path& target_folder : folders) {
        const HostFolderLock* target_lock = LockOf(save, target_folder);
        if (target_lock != nullptr && IsSameFile(target_lock->identity, lock->identity)) {
            return true;
        }
    }
    return false;
}

// --- The journal and the pointers

void RemoveIfMade(std::filesystem::path& name) {
    if (!name.empty()) {
        RemoveHostName(name);
        name.clear();
    }
}

void RemovePointers(HostSave& save) {
    for (std::filesystem::path& pointer : save.pointers) {
        RemoveIfMade(pointer);
    }
    save.pointers.clear();
}

bool PlanNeedsFlush(const SavePlan& plan) {
    return plan.folders.size() > 1 || !plan.pointers.empty() || !plan.made_folders.empty() ||
           !plan.erasures.empty();
}

// The folders beside which a pointer goes: those of old copies to erase, and those of
// files written outside the journal's folder.
std::vector<std::filesystem::path> PointerFolders(const HostSave& save) {
    std::vector<std::filesystem::path> folders;
    const std::vector<std::filesystem::path> targets = TargetFolders(save);
    for (std::size_t i = 1; i < targets.size(); ++i) {
        folders.push_back(targets[i]);
    }
    if (save.erase_old_copies) {
        for (const HostOldCopy& copy : save.old_copies) {
            const std::filesystem::path folder = FolderOf(copy.path);
            if (!IsTargetFolder(save, folder) &&
                std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
    }
    return folders;
}

// A pointer made anew, with its words flushed: it is what leads a later run from the old
// copies to the journal. The host's code of its creation is kept apart, to tell a name taken.
HostFileResult WriteWholeFile(const std::filesystem::path& path, const std::string& text,
                              int& create_error) {
    HostFile file;
    create_error = CreateNewHostFile(path, {}, false, file);
    if (create_error != 0) {
        return FailedAt(HostStep::kOpen, create_error, path);
    }
    HostFileResult result =
        WriteAll(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), path);
    if (!Failed(result)) {
        const int flush_error = FlushHostFile(file);
        if (flush_error != 0) {
            result = FailedAt(HostStep::kFlush, flush_error, path);
        }
    }
    const HostFileResult closed = CloseHostFile(file);
    return Failed(result) ? result : closed;
}

PlannedErasure ErasureOf(const HostSave& save, const HostOldCopy& copy) {
    const HostFileToSave& saved = save.files[copy.saved_as];
    return {copy.path,           copy.read_length,   copy.read_digest, copy.read_to_end,
            saved.bytes->size(), saved.bytes_digest, saved.target.path};
}

void MarkUnjournaled(HostSave& save, const std::filesystem::path& folder) {
    for (HostOldCopy& copy : save.old_copies) {
        if (FolderOf(copy.path) == folder) {
            copy.fate = HostOldCopyFate::kUnjournaled;
        }
    }
}

// The pointers come first, so that a crash at any later step is found from the old
// copies as well. A pointer that cannot be made keeps every old copy beside it. False when
// a name of the tag is taken already: another tag is tried.
bool MakePointers(HostSave& save) {
    SavePlan pointer_plan;
    pointer_plan.folders = {FolderOf(save.files.front().target.path)};
    const std::string text = EncodeSavePlan(pointer_plan);
    for (const std::filesystem::path& folder : PointerFolders(save)) {
        const std::filesystem::path name = SaveNameIn(folder, save.tag, SaveNameKind::kPointer);
        int create_error = 0;
        if (!Failed(WriteWholeFile(name, text, create_error))) {
            save.pointers.push_back(name);
            continue;
        }
        if (IsNameTaken(create_error)) {
            return false;
        }
        if (create_error == 0) {
            RemoveHostName(name);
        }
        MarkUnjournaled(save, folder);
    }
    return true;
}

// The journal's tag is new to every folder it goes into: each try is another tag.
HostFileResult MakeJournals(HostSave& save) {
    const std::filesystem::path folder = FolderOf(save.files.front().target.path);
    int error = 0;
    for (int tried = 0; tried < kMostTagsTried; ++tried) {
        save.tag = NewSaveTag();
        if (!MakePointers(save)) {
            RemovePointers(save);
            continue;
        }
        const std::filesystem::path name = SaveNameIn(folder, save.tag, SaveNameKind::kJournal);
        error = CreateNewHostFile(name, {}, false, save.journal_file);
        if (error == 0) {
            save.journal = name;
            return {};
        }
        RemovePointers(save);
        if (!IsNameTaken(error)) {
            break;
        }
    }
    save.tag.clear();
    return FailedAt(HostStep::kOpen, error, folder / ".kelconf");
}

SavePlan PlanOf(const HostSave& save) {
    SavePlan plan;
    plan.folders = TargetFolders(save);
    plan.pointers = save.pointers;
    plan.made_folders = save.made_folders;
    if (save.erase_old_copies) {
        for (const HostOldCopy& copy : save.old_copies) {
            if (copy.fate == HostOldCopyFate::kNotJudged) {
                plan.erasures.push_back(ErasureOf(save, copy));
            }
        }
    }
    return plan;
}

// --- Staging

HostFileResult StageFile(HostSave& save, std::size_t index) {
    HostFileToSave& file = save.files[index];
    const std::filesystem::path name =
        SaveNameIn(FolderOf(file.target.path), save.tag, SaveNameKind::kNew, file.target.path);
    const int error = CreateNewHostFile(name, file.target.status, file.make_writable, file.staged);
    if (error != 0) {
        return FailedAt(HostStep::kOpen, error, name);
    }
    file.temporary = name;
    file.written = file.staged.status.stamp;
    if (file.target.status.kind == HostEntryKind::kFile) {
        KeepOtherHostAttributes(file.target.path, file.staged, file.attributes_lost);
    }
    return WriteAll(file.staged, file.bytes->data(), file.bytes->size(), name);
}

HostFileResult MakeEmptyFile(const std::filesystem::path& name) {
    HostFile empty;
    const int error = CreateNewHostFile(name, {}, false, empty);
    if (error != 0) {
        return FailedAt(HostStep::kOpen, error, name);
    }
    return CloseHostFile(empty);
}

// The old file gets a second name; a new target's new file gets one, so that the name
// tells that it was new. Where the host makes no second name, an empty file takes it, and
// the old file moves onto it when it is replaced.
HostFileResult MakeSecondName(HostSave& save, std::size_t index) {
    HostFileToSave& file = save.files[index];
    const bool existed = file.target.status.kind == HostEntryKind::kFile;
    const std::filesystem::path name =
        SaveNameIn(FolderOf(file.target.path), save.tag,
                   existed ? SaveNameKind::kOld : SaveNameKind::kAdded, file.target.path);
    const int error = AddHostName(existed ? file.target.path : file.temporary, name);
    if (error == 0) {
        file.second_name = name;
        return {};
    }
    if (!IsNoSecondName(error)) {
        return FailedAt(HostStep::kKeep, error, file.target.path);
    }
    const HostFileResult made = MakeEmptyFile(name);
    if (!Failed(made)) {
        file.second_name = name;
        file.old_file_moves = existed;
    }
    return made;
}

HostFileResult FlushStaged(HostFileToSave& file) {
    HostFileResult result;
    const int error = FlushHostFile(file.staged);
    if (error != 0) {
        result = FailedAt(HostStep::kFlush, error, file.temporary);
    }
    const HostFileResult closed = CloseHostFile(file.staged);
    return Failed(result) ? result : closed;
}

// Once the journal is gone, every other name is a leftover.
void DiscardHostSave(HostSave& save) {
    CloseHostFile(save.journal_file);
    RemoveIfMade(save.journal);
    for (HostFileToSave& file : save.files) {
        CloseHostFile(file.staged);
        RemoveIfMade(file.second_name);
        RemoveIfMade(file.temporary);
    }
    RemovePointers(save);
    RestoreOldHostFiles(save.files);
}

HostCommit StageEverything(HostSave& save, const SavePlan& plan) {
    const std::string text = EncodeSavePlan(plan);
    HostFileResult result =
        WriteAll(save.journal_file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                 save.journal);
    if (Failed(result)) {
        return FailedFile(result, 0);
    }
    for (std::size_t i = 0; i < save.files.size(); ++i) {
        result = StageFile(save, i);
        if (Failed(result)) {
            return FailedFile(result, i);
        }
    }
    const HostCommit prepared = PrepareOldHostFiles(save.files);
    if (Failed(prepared.result)) {
        return prepared;
    }
    for (std::size_t i = 0; i < save.files.size(); ++i) {
        result = MakeSecondName(save, i);
        if (Failed(result)) {
            return FailedFile(result, i);
        }
    }
    for (std::size_t i = 0; i < save.files.size(); ++i) {
        result = FlushStaged(save.files[i]);
        if (Failed(result)) {
            return FailedFile(result, i);
        }
    }
    // The journal's words carry nothing that the names do not when the files are replaced
    // in one folder, so only a move flushes them.
    if (PlanNeedsFlush(plan)) {
        const int error = FlushHostFile(save.journal_file);
        if (error != 0) {
            return FailedFile(FailedAt(HostStep::kFlush, error, save.journal), 0);
        }
    }
    return FailedFile(CloseHostFile(save.journal_file), 0);
}

// --- Committing and putting back

HostCommit FlushTargetFolders(const HostSave& save) {
    HostCommit commit;
    const std::vector<std::filesystem::path> folders = TargetFolders(save);
    for (const std::filesystem::path& folder : folders) {
        const int error = FlushLockedHostFolder(LockHandleOf(save, folder), folder);
        if (error != 0) {
            std::size_t first = 0;
            while (FolderOf(save.files[first].target.path) != folder) {
                ++first;
            }
            return FailedFile(FailedAt(HostStep::kFlush, error, folder), first);
        }
    }
    return commit;
}

// Where the host makes no second names (a FAT file system), each old file first moves onto
// its own, and that is made to last before any new file takes an old one's name: such a
// file system keeps no order among its changes, and could keep a new file over an old one
// whose move it lost.
HostCommit MoveOldFilesAside(HostSave& save) {
    bool any_moved = false;
    for (std::size_t i = 0; i < save.files.size(); ++i) {
        HostFileToSave& file = save.files[i];
        if (!file.old_file_moves) {
            continue;
        }
        const int error = RenameHostFileOver(file.target.path, file.second_name);
        if (error != 0) {
            return FailedFile(FailedAt(HostStep::kRename, error, file.target.path), i);
        }
        file.replaced = true;  // the old file is away from its name
        any_moved = true;
    }
    return any_moved ? FlushTargetFolders(save) : HostCommit{};
}

HostCommit RenameEachOver(HostSave& save) {
    const HostCommit moved = MoveOldFilesAside(save);
    if (Failed(moved.result)) {
        return moved;
    }
    for (std::size_t i = 0; i < save.files.size(); ++i) {
        HostFileToSave& file = save.files[i];
        const int error = RenameHostFileOver(file.temporary, file.target.path);
        if (error != 0) {
            return FailedFile(FailedAt(HostStep::kRename, error, file.target.path), i);
        }
        file.temporary.clear();
        file.replaced = true;
    }
    return {};
}

// A file whose old bytes have left its name gets them back; a new one goes.
bool PutBackFile(HostFileToSave& file) {
    if (!file.replaced) {
        return true;
    }
    const bool existed = file.target.status.kind == HostEntryKind::kFile;
    if (existed) {
        if (RenameHostFileOver(file.second_name, file.target.path) != 0) {
            return false;
        }
        file.second_name.clear();
    } else if (RemoveHostName(file.target.path) != 0) {
        return false;
    }
    file.replaced = false;
    return true;
}

// The journal becomes the journal of a put-back first, so that a run which finds it after
// a crash midway goes on putting back.
HostCommit PutBackHostSave(HostSave& save, HostCommit commit) {
    const std::filesystem::path undo =
        SaveNameIn(FolderOf(save.journal), save.tag, SaveNameKind::kUndo);
    if (RenameHostFileOver(save.journal, undo) != 0) {
        commit.journal_kept = true;  // the next run tells from the names what to do
        return commit;
    }
    save.journal = undo;
    bool all_back = true;
    bool any_replaced = false;
    for (HostFileToSave& file : save.files) {
        any_replaced = any_replaced || file.replaced;
        all_back = PutBackFile(file) && all_back;
    }
    commit.put_back = all_back && any_replaced;
    commit.journal_kept = !all_back;
    if (!all_back) {
        return commit;  // everything stays for the next run to put back
    }
    FlushTargetFolders(save);
    for (HostFileToSave& file : save.files) {
        RemoveIfMade(file.temporary);
        RemoveIfMade(file.second_name);
    }
    RemovePointers(save);
    RemoveIfMade(save.journal);
    return commit;
}

// --- Finishing

void FlushMadeFolders(const HostSave& save) {
    std::vector<std::filesystem::path> parents;
    for (const std::filesystem::path& made : save.made_folders) {
        parents.push_back(FolderOf(made));
    }
    ForEachFolderOnce(parents, [&](const std::filesystem::path& parent) {
        FlushLockedHostFolder(LockHandleOf(save, parent), parent);
    });
}

void JudgeOldCopies(HostSave& save) {
    for (HostOldCopy& copy : save.old_copies) {
        if (copy.fate != HostOldCopyFate::kNotJudged &&
            copy.fate != HostOldCopyFate::kUnjournaled) {
            continue;
        }
        const HostFileToSave& saved = save.files[copy.saved_as];
        const HostOldCopyFate judged = JudgeOldHostCopy(ErasureOf(save, copy), saved.written);
        if (judged != HostOldCopyFate::kNotJudged) {
            copy.fate = judged;
        } else if (!save.erase_old_copies) {
            copy.fate = HostOldCopyFate::kLeft;
        }
    }
}

void EraseOldCopies(HostSave& save) {
    std::vector<std::filesystem::path> erased_in;
    for (HostOldCopy& copy : save.old_copies) {
        if (copy.fate != HostOldCopyFate::kNotJudged) {
            continue;
        }
        const bool erased = RemoveHostFile(copy.path) == kDosNone;
        copy.fate = erased ? HostOldCopyFate::kErased : HostOldCopyFate::kLeft;
        if (erased) {
            erased_in.push_back(FolderOf(copy.path));
        }
    }
    ForEachFolderOnce(erased_in, [&](const std::filesystem::path& folder) {
        FlushLockedHostFolder(LockHandleOf(save, folder), folder);
    });
}

}  // namespace

HostFileResult InspectHostTarget(const std::filesystem::path& path, bool may_make_writable,
                                 HostTarget& target) {
    target.path = path;
    const int error = LookAtHostTarget(target.path, target.status);
    if (error != 0) {
        return FailedAt(HostStep::kOpen, error, target.path);
    }
    const bool file = target.status.kind == HostEntryKind::kFile;
    if (target.status.kind != HostEntryKind::kMissing &&
        (!file || (target.status.read_only && !may_make_writable))) {
        return RefusedAt(HostStep::kOpen, target.status);
    }
    return {};
}

HostLocking LockHostFolders(HostSave& save, const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        if (LockOf(save, folder) != nullptr) {
            continue;
        }
        if (save.locks.empty()) {
            save.locks.push_back({folder, -1, {}});
        } else if (IsLockedUnderAnotherPath(save, folder)) {
            continue;
        }
        if (!WaitForLock(save.locks.back())) {
            return HostLocking::kHeldElsewhere;
        }
    }
    return HostLocking::kLocked;
}

void UnlockHostFolders(HostSave& save) {
    for (HostFolderLock& lock : save.locks) {
        CloseHostFolderLock(lock.handle);
    }
    save.locks.clear();
}

HostCommit StageHostSave(HostSave& save) {
    if (!save.old_copies.empty()) {
        for (HostFileToSave& file : save.files) {
            file.bytes_digest = DigestOf(*file.bytes);
        }
    }
    HostFileResult made = MakeJournals(save);
    if (Failed(made)) {
        return FailedFile(made, 0);
    }
    const SavePlan plan = PlanOf(save);
    const HostCommit staged = StageEverything(save, plan);
    if (Failed(staged.result)) {
        DiscardHostSave(save);
    }
    return staged;
}

HostCommit CommitHostSave(HostSave& save) {
    HostCommit commit = RenameEachOver(save);
    if (!Failed(commit.result)) {
        commit = FlushTargetFolders(save);
    }
    if (Failed(commit.result)) {
        commit = PutBackHostSave(save, commit);
        if (!commit.journal_kept) {
            RestoreOldHostFiles(save.files);
        }
    }
    return commit;
}

void FinishHostSave(HostSave& save) {
    if (save.erase_old_copies) {
        FlushMadeFolders(save);
    }
    JudgeOldCopies(save);
    if (save.erase_old_copies) {
        EraseOldCopies(save);
    }
    RemoveIfMade(save.journal);
    for (HostFileToSave& file : save.files) {
        RemoveIfMade(file.second_name);
    }
    RemovePointers(save);
}

bool IsOwnSaveName(HostNameView name) {
    return ParseSaveName(name).kind != SaveNameKind::kNone;
}
