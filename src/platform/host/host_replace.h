#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host/host_files.h"

// Replacing host files together, written once for every host (host_replace.cpp). Each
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
    FileStamp written;                // of the new file, as it was made
};

// Writes the bytes into a new file beside the target, with the target's mode (and the
// owner's write bit when make_writable) and, where the host allows it, its owner. On
// Windows the new file takes the target's hidden, system and archive attributes and is
// never read-only.
HostFileResult StageHostFile(const HostTarget& target, const std::vector<std::uint8_t>& bytes,
                             bool make_writable, HostStagedFile& staged);

struct HostCommit {
    HostFileResult result;
    std::size_t failed_file = 0;  // when the result failed: the file whose step failed
};

// Renames each staged file over its target, in order, then flushes each folder once. On
// a failure every target replaced gets its old file back (a new one is removed).
HostCommit CommitHostFiles(std::vector<HostStagedFile>& files);

// Removes what staging and committing left: temporaries not renamed, and backups.
void DiscardHostFiles(std::vector<HostStagedFile>& files);

// A new empty dot-named file in folder, which the DOS view never shows; empty when none
// could be made.
std::filesystem::path MakeHostProbe(const std::filesystem::path& folder);
