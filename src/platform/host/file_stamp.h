#pragma once

#include <cstdint>

// What the host tells of a file without reading it, enough to see that it is no longer
// the version seen before: another file at the name, or the same file written or
// changed since. Equal stamps are taken as the same bytes.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
