#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/file_stamp.h"

// The host calls under the DOS view. Every host failure comes back as a DOS error
// number, made in one place (DosErrorFromErrno).

enum class HostEntryKind { kMissing, kFile, kFolder, kOther };

// What the host says about one name, symbolic links followed.
struct HostEntryStatus {
    HostEntryKind kind = HostEntryKind::kMissing;
    bool read_only = false;  // a file with no write bit in its mode, whoever runs the program
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;  // the permission bits
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    FileStamp stamp;
};

// The step of a file service that failed; its number is the second group of a
// failure's location.
enum class HostStep {
    kNone = 0,
    kOpen = 1,  // open or create
    kRead = 2,
    kWrite = 3,
    kFlush = 4,  // fsync of the file or its folder
    kClose = 5,
    kRename = 6,  // the new file renamed over the target
};

struct HostFileResult {
    int error_number = kDosNone;
    HostStep step = HostStep::kNone;
};

inline bool Failed(const HostFileResult& result) {
    return Failed(result.error_number);
}

enum class HostOpenMode { kReadOnly, kReadWrite };

struct HostFile {
    int descriptor = -1;
    HostEntryStatus status;  // of the opened file
};

// A missing name (ENOENT) is "file not found" when its folder exists, else "path not found".
int DosErrorFromErrno(int host_error, const std::filesystem::path& path);

// The folder that holds path ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

HostEntryStatus StatHostEntry(const std::filesystem::path& path);
bool IsHostFolder(const std::filesystem::path& path);

// A read-write open refuses a read-only file with 5; a folder is refused in either mode.
HostFileResult OpenHostFile(HostFile& file, const std::filesystem::path& path, HostOpenMode mode);
// Reads up to capacity bytes into buffer; count is 0 at the end of the file.
HostFileResult ReadHostFile(HostFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count);
HostFileResult CloseHostFile(HostFile& file);

int MakeHostFolder(const std::filesystem::path& path);
// Removes a file; a read-only file is refused with 5, as DOS refuses it.
int RemoveHostFile(const std::filesystem::path& path);
// Read-only clears every write bit of the mode; its end adds the owner's write bit.
void SetHostReadOnly(const std::filesystem::path& path, bool read_only);
