#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host/host_files.h"

// Replacing host files together (host_replace_posix.cpp, host_replace_win32.cpp). Each
// new file is first staged beside its target: written into a dot-named file, which the
// DOS view never shows, flushed and closed. Only then is each renamed over its target,
// and each folder flushed once (on Windows each rename is written through, and a folder
// has no flush of its own). Until the last folder is flushed, a failure puts every old
// file back where the host allows a second name for it.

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

struct HostStagedFile {
    HostTarget target;
    std::filesystem::path temporary;  // the new bytes; empty once renamed over the target
    std::filesystem::path backup;     // a second name of the old file while committing
    bool replaced = false;            // the target holds the new bytes
};

// Writes the bytes into a new file beside the target, with the target's mode (and the
// owner's write bit when make_writable) and, where the host allows it, its owner. On
// Windows the new file takes the target's hidden, system and archive attributes and is
// never read-only.
HostFileResult StageHostFile(const HostTarget& target, const std::vector<std::uint8_t>& bytes,
                             bool make_writable, HostStagedFile& staged);

// Renames each staged file over its target, in order, then flushes each folder once. On
// a failure every target replaced gets its old file back (a new one is removed), and
// failed is the index of the file whose rename or folder failed.
HostFileResult CommitHostFiles(std::vector<HostStagedFile>& files, std::size_t& failed);

// Removes what staging and committing left: temporaries not renamed, and backups.
void DiscardHostFiles(std::vector<HostStagedFile>& files);

// One file staged and committed: the file at path (or the file a symbolic link there
// names) holds exactly these bytes, or stays as it was. A read-only file is refused.
HostFileResult ReplaceHostFile(const std::filesystem::path& path,
                               const std::vector<std::uint8_t>& bytes);

// A new empty dot-named file in folder, which the DOS view never shows; empty when none
// could be made.
std::filesystem::path MakeHostProbe(const std::filesystem::path& folder);
