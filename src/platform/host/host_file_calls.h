#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_replace.h"

// Private to platform/host: the few host calls that the file algorithms written once for
// every host (host_replace.cpp, host_text_file.cpp) stand on, one set for each host in
// host_replace_posix.cpp and host_replace_win32.cpp. Each gives the host's own error
// code, errno on POSIX and GetLastError() on Windows, or 0 when it is done; FailedAt
// turns a code into the DOS error number and the host's reason.

HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path);
// The opened file itself is judged, not whatever its name holds by now: what is no plain
// file is closed again and refused, as is a read-only file opened for writing. kReadAnyKind
// refuses nothing and leaves the judging to the caller.
HostFileResult JudgeOpenedFile(HostFile& file, const HostEntryStatus& entry, HostOpenMode mode);
// The code of a name that another file has already.
bool IsNameTaken(int host_error);
// What makes the names of this process's own files its own, asked of the host once.
unsigned long HostProcessNumber();

// Follows symbolic links from path to the name that finally holds the file (a link to
// nothing ends at the name where the file would be made), and looks at what stands there.
int LookAtHostTarget(std::filesystem::path& path, HostEntryStatus& status);
// Makes path, which must not exist yet, as a new file open for writing, which takes over
// what the host keeps of the file it is to replace (nothing when replaced is missing).
// file.status is the new file's own.
int CreateNewHostFile(const std::filesystem::path& path, const HostEntryStatus& replaced,
                      bool make_writable, HostFile& file);
// Writes some of the bytes; written 0 means the disk took none.
int WriteHostBytes(HostFile& file, const std::uint8_t* bytes, std::size_t count,
                   std::size_t& written);
int FlushHostFile(HostFile& file);
// A second name for a file, which must not exist yet.
int AddHostName(const std::filesystem::path& file, const std::filesystem::path& name);
int RenameHostFileOver(const std::filesystem::path& from, const std::filesystem::path& to);
int RemoveHostName(const std::filesystem::path& path);
// Makes the renames in the folder durable.
int FlushHostFolder(const std::filesystem::path& folder);

// A second name that the host cannot make at all (no hard links on its file system, or
// too many): the old file is then moved onto its second name instead.
bool IsNoSecondName(int host_error);

// The lock on a folder during a save: flock on the folder on POSIX; on Windows a hidden
// file in it, opened without sharing and deleted when it is closed, which leaves nothing
// behind even when the process dies.
enum class HostLockTry {
    kTaken,
    kHeld,         // another process holds it
    kNotLockable,  // the host takes no lock there; a handle may still be open for flushes
};
HostLockTry TryLockHostFolder(const std::filesystem::path& folder, std::intptr_t& handle);
void CloseHostFolderLock(std::intptr_t& handle);
// Makes the renames in the folder durable, through the lock's handle where there is one.
int FlushLockedHostFolder(std::intptr_t handle, const std::filesystem::path& folder);

// Gives the new file the extended attributes (the ACL among them) and the file flags of
// the file it replaces, as far as the host allows; what it refused is said in lost.
void KeepOtherHostAttributes(const std::filesystem::path& old_file, HostFile& new_file,
                             std::string& lost);

// What only Windows does around a commit, where a file's read-only attribute and another
// program's open handle stop a rename: the old files are made writable and checked before
// the first rename, and keep their read-only attribute when they stay.
HostCommit PrepareOldHostFiles(std::vector<HostFileToSave>& files);
void RestoreOldHostFiles(const std::vector<HostFileToSave>& files);
