#include <windows.h>
// After windows.h: the CRT's handle calls.
#include <fcntl.h>
#include <io.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/host/host_error_win32.h"
#include "platform/host/host_files.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kMostBytesPerCall = 1u << 20;
// File times count 100 ns from 1601.
constexpr std::int64_t kNanosecondsPerFileTimeTick = 100;

std::int64_t NanosecondsOf(DWORD high, DWORD low) {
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

// The one reading of an open handle: a disk file or a folder, read-only by its attribute;
// the volume and the file index stand for device and inode.
HostEntryStatus EntryStatusOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    HostEntryStatus entry;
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
        entry.read_only = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
    entry.device = information.dwVolumeSerialNumber;
    entry.inode =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    entry.stamp = {entry.device, entry.inode, size,
                   NanosecondsOf(information.ftLastWriteTime.dwHighDateTime,
                                 information.ftLastWriteTime.dwLowDateTime),
                   ChangeTimeOf(handle)};
    return entry;
}

// Opened only to be looked at; folders open too, and links are followed.
HANDLE OpenForStatus(const std::filesystem::path& path) {
    return ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE HandleOf(const HostFile& file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.descriptor));
}

}  // namespace

HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path) {
    return FailedAtWindowsError(step, static_cast<DWORD>(host_error), path);
}

HostEntryStatus StatHostEntry(const std::filesystem::path& path) {
    const HANDLE handle = OpenForStatus(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const HostEntryStatus entry = EntryStatusOf(handle);
    ::CloseHandle(handle);
    return entry;
}

// Every glyph of the code page is a single UTF-16 unit; a surrogate is none of them.
std::optional<std::string> DosNameOfHostName(const std::filesystem::path& host_name) {
    std::string dos_name;
    for (const wchar_t unit : host_name.native()) {
        const int byte = Cp437ByteOf(static_cast<char32_t>(unit));
        if (byte < 0) {
            return std::nullopt;
        }
        dos_name += static_cast<char>(byte);
    }
    return dos_name;
}

std::filesystem::path HostNameOfDosName(std::string_view dos_name) {
    std::wstring host_name;
    for (const char byte : dos_name) {
        host_name += static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte)));
    }
    return host_name;
}

HostFolderNames ListHostFolder(const std::filesystem::path& path) {
    HostFolderNames listing;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((path / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        listing.is_folder = IsHostFolder(path);
        return listing;
    }
    listing.is_folder = true;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            listing.names.emplace_back(name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return listing;
}

// The handle is kept as a C runtime descriptor, which closing the file closes with it.
HostFileResult OpenHostFile(HostFile& file, const std::filesystem::path& path, HostOpenMode mode) {
    const bool read_write = mode == HostOpenMode::kReadWrite;
    const DWORD access = read_write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailedAtWindowsError(HostStep::kOpen, ::GetLastError(), path);
    }
    // The opened file itself is judged, not whatever the name holds by now.
    const HostEntryStatus entry = EntryStatusOf(handle);
    if (entry.kind != HostEntryKind::kFile || (read_write && entry.read_only)) {
        ::CloseHandle(handle);
        return RefusedAt(HostStep::kOpen, entry);
    }
    file.status = entry;
    file.descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                        (read_write ? _O_RDWR : _O_RDONLY) | _O_BINARY);
    if (file.descriptor < 0) {
        ::CloseHandle(handle);
        return {kDosTooManyOpenFiles, HostStep::kOpen, "too many open files"};
    }
    return {};
}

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
    if (file.descriptor < 0) {
        return {};
    }
    const int closed = ::_close(file.descriptor);
    const DWORD code = ::GetLastError();
    file.descriptor = -1;
    if (closed != 0) {
        return FailedAtWindowsError(HostStep::kClose, code, {});
    }
    return {};
}

int MakeHostFolder(const std::filesystem::path& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

int RemoveHostFile(const std::filesystem::path& path) {
    const HostEntryStatus entry = StatHostEntry(path);
    if (entry.kind == HostEntryKind::kFolder || entry.read_only) {
        return kDosAccessDenied;
    }
    if (::DeleteFileW(path.c_str())) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

void SetHostReadOnly(const std::filesystem::path& path, bool read_only) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    const DWORD changed = read_only ? (attributes | FILE_ATTRIBUTE_READONLY)
                                    : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesW(path.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed);
}
