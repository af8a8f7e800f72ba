#pragma once

#include <cstdint>

// What the host tells of a file without reading it, enough to see that it is no longer
// the version seen before: another file at the name, or the same file written or
// changed since. Equal stamps are taken as the same bytes. The stamp of no file is all 0.
struct FileStamp {
    std::uint64_t device = 0;  // Windows: the volume's serial number
    std::uint64_t inode = 0;   // Windows: the file index
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// True when both stamps are of one file, under whatever names it has: the same device
// and inode, whatever was written to it since.
inline bool IsSameFile(const FileStamp& a, const FileStamp& b) {
    const bool of_a_file = a.device != 0 || a.inode != 0;
    return of_a_file && a.device == b.device && a.inode == b.inode;
}
