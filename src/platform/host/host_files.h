#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/dos_errors.h"
#include "platform/host/file_stamp.h"

// The host calls under the DOS view: host_files_posix.cpp, host_files_win32.cpp. Every
// host failure comes back as a DOS error number, made in one place for each host, with
// the host's reason.

enum class HostEntryKind { kMissing, kFile, kFolder, kOther };

// What a new file takes over from the file that it replaces, in the host's own terms: the
// permission bits, owner and group on POSIX; the file attributes on Windows.
struct HostFileTraits {
    std::uint32_t bits = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// What the host says about one name, symbolic links followed.
struct HostEntryStatus {
    HostEntryKind kind = HostEntryKind::kMissing;
    // POSIX: a file with no write bit in its mode, whoever runs the program; Windows: a
    // file with the read-only attribute.
    bool read_only = false;
    HostFileTraits traits;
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

enum class HostOpenMode {
    kReadOnly,
    kReadWrite,
    // Whatever the name holds, read as the host allows, without kelconf's refusal of what
    // is no plain file: the caller judges by the status, as for another program's files.
    kReadAnyKind,
};

// An open host file: a POSIX descriptor or a Windows handle, opaque to the callers.
inline constexpr std::intptr_t kNoHostHandle = -1;
struct HostFile {
    std::intptr_t handle = kNoHostHandle;
    HostEntryStatus status;  // of the opened file
};

// The reasons of the refusals that kelconf makes itself.
inline constexpr const char* kReasonReadOnly = "it is read-only";
inline constexpr const char* kReasonFolderInTheWay = "a folder is in the way";
inline constexpr const char* kReasonNotAFile = "it is not a plain file";

// A name that kelconf will not open or replace as the file it needs (a folder, anything
// else that is no plain file, a read-only file): 5, with kelconf's reason.
HostFileResult RefusedAt(HostStep step, const HostEntryStatus& entry);

// A host path as UTF-8 text and back, the same on every host: the text that options,
// reports and notes carry. On POSIX hosts the bytes stay as they are.
std::string HostPathText(const std::filesystem::path& path);
std::filesystem::path HostPathOfText(std::string_view text);
// A name in the host's own string type as that text.
std::string HostNameText(std::filesystem::path::string_type name);

// The folder that holds path ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path);

// A host path as the host calls take it, in the host's own characters and ended by a zero:
// a path, or the native text of one, which is then passed on without being parsed.
struct HostPathChars {
    HostPathChars(const std::filesystem::path& path) : chars(path.c_str()) {}
    HostPathChars(const std::filesystem::path::string_type& text) : chars(text.c_str()) {}
    const std::filesystem::path::value_type* chars = nullptr;
};

HostEntryStatus StatHostEntry(HostPathChars path);
bool IsHostFolder(HostPathChars path);

// The process's working directory, as std::filesystem::current_path gives it; empty, with
// the error, when the host cannot tell it.
std::filesystem::path HostWorkingDirectory(std::error_code& error);

// One name of a host folder, in the host's own characters.
using HostNameView = std::basic_string_view<std::filesystem::path::value_type>;

// A host name and the DOS name it is: on POSIX the same bytes; on Windows, where names
// are Unicode, each character stands for the code page 437 byte whose glyph it is. A
// Windows name with a character that the code page lacks is no DOS name: false. The DOS
// name takes as many bytes as the host name has characters.
bool CopyDosNameOfHostName(HostNameView host_name, char* dos_name);
std::filesystem::path::string_type HostNameOfDosName(std::string_view dos_name);

// What a folder's listing tells of an entry without a look at the entry itself. A link,
// or an entry of a file system that keeps no kinds in its folders, is kUnknown.
enum class ListedKind : std::uint8_t { kUnknown, kFile, kFolder, kOther };

// Gives take each name of the folder but "." and "..", in the host's order, with its
// listed kind. False when path is no folder; a folder that cannot be read has no names.
bool ListHostFolder(HostPathChars path, const std::function<void(HostNameView, ListedKind)>& take);

// A read-write open refuses a read-only file with 5; a folder is refused in either mode,
// except kReadAnyKind.
HostFileResult OpenHostFile(HostFile& file, HostPathChars path, HostOpenMode mode);
// Reads up to capacity bytes into buffer; count is 0 at the end of the file.
HostFileResult ReadHostFile(HostFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count);
// Reads from where the file stands to its end, or most bytes: a buffer of the length the
// file had when opened and one byte more, grown only for a file that grew since.
HostFileResult ReadHostFileUpTo(HostFile& file, std::size_t most, std::vector<std::uint8_t>& bytes);
HostFileResult CloseHostFile(HostFile& file);
// The status of an open file as it stands now.
HostEntryStatus StatOpenHostFile(const HostFile& file);

int MakeHostFolder(const std::filesystem::path& path);
// Removes a file; a read-only file is refused with 5, as DOS refuses it.
int RemoveHostFile(const std::filesystem::path& path);
// Removes a folder that holds nothing.
int RemoveHostFolder(const std::filesystem::path& path);
// Read-only clears every write bit of the mode; its end adds the owner's write bit.
void SetHostReadOnly(const std::filesystem::path& path, bool read_only);
