#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_files.h"

// Saving host files together, all or none, written once for every host (host_replace.cpp,
// its journal in host_save_journal.cpp and the repair of a save cut short in
// host_save_repair.cpp).
//
// A save holds a lock on each folder it changes from the check of its targets to its last
// flush. Before anything is replaced it writes a journal beside the new files, stages each
// new file beside its target under a name that the DOS view never shows (".kelconf-" and a
// tag of its own), gives each old file a second name (or, for a target that is new, the
// new file one), and flushes the new files. Those names alone tell a later run what the
// save had done: only then is each staged file renamed over its target, and each folder
// flushed once. A move then erases the old copies that still hold what was read of them,
// and flushes their folders. Removing the journal is the commit point; the second names go
// after it. A run that finds the journal finishes a save whose renames all landed, and
// puts back one whose renames did not.

// The name that a new file replaces, and what stands there now.
struct HostTarget {
    std::filesystem::path path;  // symbolic links followed
    HostEntryStatus status;      // kMissing: the file is new
};

// Follows links and looks at what stands at path. A folder or anything else that is no
// file is refused with 5 at the open step, as is a read-only file unless it may be made
// writable.
HostFileResult InspectHostTarget(const std::filesystem::path& path, bool may_make_writable,
                                 HostTarget& target);

// One file of a save.
struct HostFileToSave {
    HostTarget target;
    const std::vector<std::uint8_t>* bytes = nullptr;
    bool make_writable = false;  // a read-only target gets the owner's write bit
    // Kept by the save:
    std::uint64_t bytes_digest = 0;     // of bytes, taken once where old copies are judged
    std::filesystem::path temporary;    // the new bytes, until renamed over the target
    std::filesystem::path second_name;  // the old file's second name, or the new file's
    bool old_file_moves = false;        // no second name: the old file moves onto it
    bool replaced = false;              // the target holds the new bytes
    FileStamp written;                  // of the new file, as it was made
    HostFile staged;                    // the new file, open while it is staged
    // Set when the new file could not take over the old one's extended attributes or
    // flags: the host's reason. The save goes on.
    std::string attributes_lost;
};

// What a move finds at the place of an old copy once the files are written.
enum class HostOldCopyFate {
    kNotJudged,
    kErased,
    kLeft,         // another file, not to be erased (no move), or the host would not erase it
    kIsSaved,      // one of the files saved, reached under another name
    kChanged,      // it holds other bytes than were read of it: kept
    kUndecided,    // it holds what was read, which is what was written too: kept
    kUnjournaled,  // no journal could be made beside it, so it is not erased: kept
    kGone,
};

// An old copy of a saved file, elsewhere, and what was read of it at the start.
struct HostOldCopy {
    std::filesystem::path path;
    FileStamp read_stamp;
    std::uint64_t read_length = 0;
    std::uint64_t read_digest = 0;
    bool read_to_end = false;  // the read met the file's end, so a longer file is another
    std::size_t saved_as = 0;  // the file of the save that holds its new bytes
    HostOldCopyFate fate = HostOldCopyFate::kNotJudged;
};

// A lock held on a folder.
struct HostFolderLock {
    std::filesystem::path folder;
    std::intptr_t handle = -1;  // a descriptor of the folder on POSIX, the lock file on Windows
    FileStamp identity;         // of the folder, when more than one is locked
};

struct HostSave {
    std::vector<HostFileToSave> files;
    std::vector<HostOldCopy> old_copies;
    bool erase_old_copies = false;  // a move: the old copies that are other files go
    // Folders that this run made on the way to the files, outermost first: a put-back takes
    // them away again when they hold nothing, and a move flushes their parents.
    std::vector<std::filesystem::path> made_folders;
    // Kept by the save:
    std::string tag;
    std::vector<HostFolderLock> locks;
    std::filesystem::path journal;                // beside the files
    std::vector<std::filesystem::path> pointers;  // beside old copies in other folders
    HostFile journal_file;
};

enum class HostLocking { kLocked, kHeldElsewhere };

// Locks each folder that is not locked yet, waiting briefly for another kelconf that holds
// one; the same folder under another path is locked once. A folder the host cannot lock
// (a network file system without locks) is saved into without one.
HostLocking LockHostFolders(HostSave& save, const std::vector<std::filesystem::path>& folders);
void UnlockHostFolders(HostSave& save);

struct HostCommit {
    HostFileResult result;
    std::size_t failed_file = 0;  // when the result failed: the file whose step failed
    bool put_back = false;        // files had been replaced, and are as they were again
    bool journal_kept = false;    // they could not all be put back: the journal stays
};

// Writes the journals and stages every file, with its second name, and flushes them. A
// failure takes away everything made; nothing was replaced.
HostCommit StageHostSave(HostSave& save);
// Renames each staged file over its target, in order, then flushes each folder once. On a
// failure every target replaced gets its old file back, a new one is removed, and the
// journal goes; where that fails too, the journal stays for the next run.
HostCommit CommitHostSave(HostSave& save);
// After a commit: a move flushes the parents of the folders it made, erases each old copy
// that still holds what was read of it and is no file saved, and flushes its folder; then
// the journal and the second names go. Without a move, each old copy is only judged.
void FinishHostSave(HostSave& save);

// What a host folder shows of saves cut short, and what a repair made of each.
enum class HostRepairOutcome {
    kPutBack,      // the old files are as they were before that save
    kFinished,     // its files had all been renamed: its old copies were erased
    kCleared,      // only names that a save had left were removed
    kNotRepaired,  // the journal stays: the reason says why
};

struct HostRepair {
    std::filesystem::path folder;  // where the files of that save were written
    HostRepairOutcome outcome = HostRepairOutcome::kCleared;
    std::string reason;
};

// True for a name of the folder that a save of kelconf makes for itself.
bool IsOwnSaveName(HostNameView name);
// Under the folder's lock, repairs every save cut short whose journal lies there, and
// removes the names that saves left. Nothing when another kelconf holds the lock.
std::vector<HostRepair> RepairHostFolder(const std::filesystem::path& folder);
