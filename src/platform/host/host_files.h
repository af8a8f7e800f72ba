#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/host/file_stamp.h"

// The host calls under the DOS view: host_files_posix.cpp, host_files_win32.cpp. Every
// host failure comes back as a DOS error number, made in one place for each host
// (DosErrorFromErrno, DosErrorFromWindowsError), with the host's reason.

enum class HostEntryKind { kMissing, kFile, kFolder, kOther };

// What the host says about one name, symbolic links followed.
struct HostEntryStatus {
    HostEntryKind kind = HostEntryKind::kMissing;
    // POSIX: a file with no write bit in its mode, whoever runs the program; Windows: a
    // file with the read-only attribute.
    bool read_only = false;
    std::uint64_t device = 0;  // Windows: the volume's serial number
    std::uint64_t inode = 0;   // Windows: the file index
    std::uint32_t mode = 0;    // POSIX only: the permission bits
    std::uint32_t owner = 0;   // POSIX only
    std::uint32_t group = 0;   // POSIX only
    FileStamp stamp;
};

struct HostFileResult {
    int error_number = kDosNone;
    HostStep step = HostStep::kNone;
    std::string reason;  // the host's words for its error, or kelconf's for its own refusal
};

inline bool Failed(const HostFileResult& result) {
    return Failed(result.error_number);
}

enum class HostOpenMode { kReadOnly, kReadWrite };

struct HostFile {
    int descriptor = -1;
    HostEntryStatus status;  // of the opened file
};

// POSIX only. A missing name (ENOENT) is "file not found" when its folder exists, else
// "path not found".
int DosErrorFromErrno(int host_error, const std::filesystem::path& path);
// POSIX only: the host's own words for an error number, as strerror gives them.
std::string HostReasonOf(int host_error);

// The reasons of the refusals that kelconf makes itself.
inline constexpr const char* kReasonReadOnly = "it is read-only";
inline constexpr const char* kReasonFolderInTheWay = "a folder is in the way";
inline constexpr const char* kReasonNotAFile = "it is not a plain file";

// A failed host call, with the DOS error number and the host's reason for host_error: an
// errno on POSIX, a Windows error code (GetLastError) on Windows.
HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path);
// A name that kelconf will not open or replace as the file it needs (a folder, anything
// else that is no plain file, a read-only file): 5, with kelconf's reason.
HostFileResult RefusedAt(HostStep step, const HostEntryStatus& entry);

// A host path as UTF-8 text and back, the same on every host: the text that options,
// reports and notes carry. On POSIX hosts the bytes stay as they are.
std::string HostPathText(const std::filesystem::path& path);
std::filesystem::path HostPathOfText(std::string_view text);

// The folder that holds path ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

HostEntryStatus StatHostEntry(const std::filesystem::path& path);
bool IsHostFolder(const std::filesystem::path& path);

// A host name and the DOS name it is: on POSIX the same bytes; on Windows, where names
// are Unicode, each character stands for the code page 437 byte whose glyph it is. A
// Windows name with a character that the code page lacks is no DOS name.
std::optional<std::string> DosNameOfHostName(const std::filesystem::path& host_name);
std::filesystem::path HostNameOfDosName(std::string_view dos_name);

struct HostFolderNames {
    bool is_folder = false;                    // as IsHostFolder says
    std::vector<std::filesystem::path> names;  // in the host's order, "." and ".." left out
};
// A folder that cannot be read is a folder with no names.
HostFolderNames ListHostFolder(const std::filesystem::path& path);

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
