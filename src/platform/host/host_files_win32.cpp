/*
 * Gives the host file services over Win32: status, folder listing, reading an open file, and
 * making or removing entries. Status flows through one function, EntryStatusOfHandle, whether the
 * caller starts from a path, which is opened and closed around the look, or from a file already
 * open. Win32 error codes are translated before they leave, into a HostFileResult or a DOS error
 * number. The file calls share the handle kept in HostFile, so OpenHostFile comes before reading
 * and CloseHostFile ends the use.
 */
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/host/host_file_calls.h"
#include "platform/host/host_files.h"
#include "platform/host/host_win32.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile counts in a 32-bit DWORD, while callers ask in size_t.
constexpr DWORD kMostBytesPerCall = 1u << 20;
// File times count 100 ns from 1601.
constexpr std::int64_t kNanosecondsPerFileTimeTick = 100;

std::int64_t NanosecondsOf(DWORD high, DWORD low) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(high) << 32) | low;
    return static_cast<std::int64_t>(ticks) * kNanosecondsPerFileTimeTick;
}

// The time of the last change to the file's data or attributes; 0 where the host keeps none.
std::int64_t ChangeTimeOf(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return 0;
    }
    return basic.ChangeTime.QuadPart * kNanosecondsPerFileTimeTick;
}

// Opened only to be looked at; folders open too, and links are followed.
HANDLE OpenForStatus(HostPathChars path) {
    // Access 0 asks for metadata alone, and CreateFileW opens a folder only with
    // FILE_FLAG_BACKUP_SEMANTICS. The caller must close the handle.
    return ::CreateFileW(path.chars, 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE HandleOf(const HostFile& file) {
    return reinterpret_cast<HANDLE>(file.handle);
}

// The reparse bit is tested first because a link to a folder carries the directory bit too: 0x410
// gives kUnknown, not kFolder. The attributes in a listing belong to the link, so they can't
// settle what it leads to.
ListedKind ListedKindOf(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return ListedKind::kUnknown;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return ListedKind::kFolder;
    }
    return attributes & FILE_ATTRIBUTE_DEVICE ? ListedKind::kOther : ListedKind::kFile;
}

}  // namespace

// The one reading of an open handle.
HostEntryStatus EntryStatusOfHandle(void* handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    HostEntryStatus entry;
    // Consoles and pipes have no disk information to query, so they are settled here, without
    // traits or a stamp.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        entry.kind = HostEntryKind::kOther;
        return entry;
    }
    if (!::GetFileInformationByHandle(handle, &information)) {
        return {};
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = HostEntryKind::kFolder;
    } else if (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        entry.kind = HostEntryKind::kOther;
    } else {
        entry.kind = HostEntryKind::kFile;
        // Set for files alone; on a Windows folder this attribute doesn't forbid changes inside
        // it.
        entry.read_only = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
    entry.traits.bits = information.dwFileAttributes;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // Volume serial number and file index tell which file it is; size and times tell whether it
    // has changed.
    entry.stamp = {
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
        size,
        NanosecondsOf(information.ftLastWriteTime.dwHighDateTime,
                      information.ftLastWriteTime.dwLowDateTime),
        ChangeTimeOf(handle)};
    return entry;
}

// The int here carries a Windows error code, not an errno value.
HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path) {
    return FailedAtWindowsError(step, static_cast<DWORD>(host_error), path);
}

std::string HostNameText(std::wstring name) {
    // u8string yields char8_t units, which std::string can't take over directly, so the UTF-8
    // bytes are copied one by one.
    const std::u8string text = std::filesystem::path(std::move(name)).u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path HostWorkingDirectory(std::error_code& error) {
    return std::filesystem::current_path(error);
}

// A path that can't be opened gives a default entry, whatever the reason was.
HostEntryStatus StatHostEntry(HostPathChars path) {
    const HANDLE handle = OpenForStatus(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const HostEntryStatus entry = EntryStatusOfHandle(handle);
    ::CloseHandle(handle);
    return entry;
}

// Every glyph of the code page is a single UTF-16 unit; a surrogate is none of them. DEL
// is none either: the glyph of its byte is another character, so that a name with DEL
// could not be found again under the name made of the glyphs.
bool CopyDosNameOfHostName(HostNameView host_name, char* dos_name) {
    // One byte is written for each unit and no terminator follows, so dos_name needs room for
    // host_name.size() bytes. A refusal leaves the bytes before it written: "AB" followed by DEL
    // stores two bytes and returns false.
    for (const wchar_t unit : host_name) {
        const int byte = unit == L'\x7f' ? -1 : Cp437ByteOf(static_cast<char32_t>(unit));
        if (byte < 0) {
            return false;
        }
        *dos_name++ = static_cast<char>(byte);
    }
    return true;
}

std::filesystem::path::string_type HostNameOfDosName(std::string_view dos_name) {
    std::wstring host_name;
    for (const char byte : dos_name) {
        // The cast to an unsigned byte keeps codes from 0x80 up from turning negative where char
        // is signed.
        host_name += static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    }
    return host_name;
}

bool ListHostFolder(HostPathChars path, const std::function<void(HostNameView, ListedKind)>& take) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileW((std::filesystem::path(path.chars) / L"*").c_str(), &found);
    // A drive root has no "." or ".." entry, so an empty one yields no match though the folder
    // exists. The result then rests on whether the path is a folder.
    if (search == INVALID_HANDLE_VALUE) {
        return IsHostFolder(path);
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            // The name is a view into found, which the next FindNextFileW overwrites; take must
            // copy it to keep it.
            take(name, ListedKindOf(found.dwFileAttributes));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

HostFileResult OpenHostFile(HostFile& file, HostPathChars path, HostOpenMode mode) {
    const bool read_write = mode == HostOpenMode::kReadWrite;
    const DWORD access = read_write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Delete sharing is left out, so others can't delete or rename the file while it is open.
    const HANDLE handle = ::CreateFileW(path.chars, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before the path is built, because that allocates and could change the last error.
        const DWORD code = ::GetLastError();
        return FailedAtWindowsError(HostStep::kOpen, code, std::filesystem::path(path.chars));
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return JudgeOpenedFile(file, EntryStatusOfHandle(handle), mode);
}

// Makes one ReadFile call, so count may fall short of capacity: a request for 3 MiB asks for
// 1048576 bytes. Success with count 0 for a nonzero capacity means the end of the file.
HostFileResult ReadHostFile(HostFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count) {
    const DWORD asked =
        capacity < kMostBytesPerCall ? static_cast<DWORD>(capacity) : kMostBytesPerCall;
    DWORD read = 0;
    count = 0;
    if (!::ReadFile(HandleOf(file), buffer, asked, &read, nullptr)) {
        return FailedAtWindowsError(HostStep::kRead, ::GetLastError(), {});
    }
    count = read;
    return {};
}

HostFileResult CloseHostFile(HostFile& file) {
    // Closing a file that isn't open succeeds, so a second close does no harm.
    if (file.handle == kNoHostHandle) {
        return {};
    }
    const BOOL closed = ::CloseHandle(HandleOf(file));
    const DWORD code = ::GetLastError();
    // Forgotten even when the close failed, so the same handle value is not closed twice.
    file.handle = kNoHostHandle;
    if (!closed) {
        return FailedAtWindowsError(HostStep::kClose, code, {});
    }
    return {};
}

HostEntryStatus StatOpenHostFile(const HostFile& file) {
    return EntryStatusOfHandle(HandleOf(file));
}

// CreateDirectoryW makes the last component only; the parent must exist.
int MakeHostFolder(const std::filesystem::path& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

int RemoveHostFile(const std::filesystem::path& path) {
    const HostEntryStatus entry = StatHostEntry(path);
    // Folders and read-only files are refused before DeleteFileW is tried.
    if (entry.kind == HostEntryKind::kFolder || entry.read_only) {
        return kDosAccessDenied;
    }
    if (::DeleteFileW(path.c_str())) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

int RemoveHostFolder(const std::filesystem::path& path) {
    // RemoveDirectoryW takes only an empty folder; its failure on a full one is translated like
    // others.
    if (::RemoveDirectoryW(path.c_str())) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

void SetHostReadOnly(const std::filesystem::path& path, bool read_only) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Failures go unreported, and folders keep their attributes.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    // The other attributes are kept. Clearing the bit from a file with attributes 0x1 leaves 0, so
    // FILE_ATTRIBUTE_NORMAL is passed to stand for no attributes.
    const DWORD changed = read_only ? (attributes | FILE_ATTRIBUTE_READONLY)
                                    : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesW(path.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed);
}
