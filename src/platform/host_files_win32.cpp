/*
 * Carries out the file services on Win32 handles and turns each failed call into a DOS error
 * number, the step that failed and a reason. An open file lives in HostFile as a C runtime
 * descriptor, from which reads fetch the Win32 handle again. Replacing a file resolves links,
 * checks the target, fills a temporary file beside it and then moves that over the target, so the
 * old content stays in place until the new bytes are flushed and closed. Status queries, listings
 * and removals share one reading of an open handle.
 */
#include <windows.h>
// After windows.h: the CRT's handle calls.
#include <fcntl.h>
#include <io.h>

#include <string>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/host_error_win32.h"
#include "platform/host_files.h"

namespace {

constexpr int kMostTemporaryNamesTried = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// 1 MiB, the most that one ReadFile or WriteFile call is asked to move; it also keeps a 64-bit
// size within the DWORD those calls take.
constexpr DWORD kMostBytesPerCall = 1u << 20;

// The code comes in as an argument because any later Win32 call, such as CloseHandle, may change
// what GetLastError returns.
HostFileResult FailedAt(HostStep step, DWORD code, const std::filesystem::path& path) {
    return {DosErrorFromWindowsError(code, path), step, HostReasonOfWindowsError(code)};
}

// A name that kelconf will not open as the file it needs, whatever the host would allow.
HostFileResult RefusedAt(HostStep step, const HostEntryStatus& entry) {
    const char* reason = kReasonNotAFile;
    if (entry.kind == HostEntryKind::kFolder) {
        reason = kReasonFolderInTheWay;
    } else if (entry.kind == HostEntryKind::kFile && entry.read_only) {
        reason = kReasonReadOnly;
    }
    return {kDosAccessDenied, step, reason};
}

// The one reading of an open handle: a disk file or a folder, read-only by its attribute;
// the volume and the file index stand for device and inode.
HostEntryStatus EntryStatusOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    // The type is asked first: consoles, pipes and devices such as NUL have no volume or file
    // index to read.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return {HostEntryKind::kOther, false, 0, 0};
    }
    if (!::GetFileInformationByHandle(handle, &information)) {
        return {};
    }
    HostEntryStatus entry;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = HostEntryKind::kFolder;
    } else if (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        entry.kind = HostEntryKind::kOther;
    } else {
        entry.kind = HostEntryKind::kFile;
        // Read only for files: on a folder Windows does not treat this attribute as write
        // protection.
        entry.read_only = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
    entry.device = information.dwVolumeSerialNumber;
    // The cast comes before the shift because a DWORD has only 32 bits. High 1 and low 5 give
    // 0x100000005.
    entry.inode =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return entry;
}

// Opened only to be looked at; folders open too, and links are followed.
HANDLE OpenForStatus(const std::filesystem::path& path) {
    // Asking for no access rights lets the open succeed even while another program holds the file
    // without sharing it. CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    return ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The name that finally holds the file when path is a symbolic link; a link is
// replaced by nothing but the file it names.
std::filesystem::path FinalName(const std::filesystem::path& path) {
    // A plain or missing name returns unchanged, and so does a link that cannot be opened or
    // resolved; InspectTarget then reports what is wrong with it, if anything.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    const HANDLE handle = OpenForStatus(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED);
    // On success the length leaves out the closing null; when the buffer is too small it is the
    // size needed, null included. For a name of 300 characters the first call returns 301, the
    // buffer grows to 302, and the second call returns 300.
    if (length >= name.size()) {
        name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(handle);
    // Zero means the call failed. A length that still does not fit means the name grew between the
    // two calls, so the buffer holds no usable name.
    if (length == 0 || length >= name.size()) {
        return path;
    }
    name.resize(length);
    return name;
}

struct ReplacedFile {
    bool exists = false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

// Success with replaced.exists false means that the name is free and a new file may be made there.
HostFileResult InspectTarget(const std::filesystem::path& target, ReplacedFile& replaced) {
    const HANDLE handle = OpenForStatus(target);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Only a missing file counts as a free name. A missing folder gives ERROR_PATH_NOT_FOUND
        // and fails here, before a temporary file is tried.
        if (code == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return FailedAt(HostStep::kOpen, code, target);
    }
    const HostEntryStatus entry = EntryStatusOf(handle);
    ::CloseHandle(handle);
    replaced.exists = true;
    if (entry.kind != HostEntryKind::kFile || entry.read_only) {
        return RefusedAt(HostStep::kOpen, entry);
    }
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    // Other bits are dropped, so a hidden, compressed file (0x802) passes on only 0x2. With none
    // of the three set, the default FILE_ATTRIBUTE_NORMAL stays, which is valid only on its own.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0) {
        replaced.attributes = attributes & kKept;
    }
    return {};
}

// Temporary names start with a dot, so the DOS view never shows them. The new file
// takes the hidden, system and archive attributes of the file it replaces.
HostFileResult CreateTemporary(const std::filesystem::path& folder, DWORD attributes,
                               std::filesystem::path& name, HANDLE& handle) {
    // Counts on across calls, so that one process does not try the same name twice; the process
    // number keeps apart programs running at the same time.
    static int counter = 0;
    for (int tried = 0; tried < kMostTemporaryNamesTried; ++tried) {
        name = folder / (".kelconf-" + std::to_string(::GetCurrentProcessId()) + "-" +
                         std::to_string(counter++) + ".tmp");
        // CREATE_NEW fails when the name exists, so a leftover file is never overwritten. Sharing
        // is 0, so nobody else can open the file until FillTemporary closes it.
        handle =
            ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return {};
        }
        const DWORD code = ::GetLastError();
        // Only a taken name is worth another try; a full disk or a refused folder would fail the
        // same way each time.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            return FailedAt(HostStep::kOpen, code, name);
        }
    }
    return FailedAt(HostStep::kOpen, ERROR_FILE_EXISTS, name);
}

// Writes in pieces and goes on after a short write from where it stopped. 2.5 MiB takes at least
// three calls, of 1, 1 and 0.5 MiB; an empty vector makes no call and succeeds.
HostFileResult WriteAll(HANDLE handle, const std::vector<std::uint8_t>& bytes,
                        const std::filesystem::path& name) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD asked = left < kMostBytesPerCall ? static_cast<DWORD>(left) : kMostBytesPerCall;
        DWORD count = 0;
        if (!::WriteFile(handle, bytes.data() + written, asked, &count, nullptr)) {
            return FailedAt(HostStep::kWrite, ::GetLastError(), name);
        }
        // A successful call that wrote nothing would otherwise repeat this loop forever.
        if (count == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite, "the disk took no more bytes"};
        }
        written += count;
    }
    return {};
}

// Closes the handle on every path, so the caller must not use it again. The first failure is the
// one reported; a close error counts only when writing and flushing went well.
HostFileResult FillTemporary(HANDLE handle, const std::filesystem::path& name,
                             const std::vector<std::uint8_t>& bytes) {
    HostFileResult result = WriteAll(handle, bytes, name);
    if (!Failed(result) && !::FlushFileBuffers(handle)) {
        result = FailedAt(HostStep::kFlush, ::GetLastError(), name);
    }
    // The file must be closed before ReplaceHostFile moves it, since it was opened without
    // sharing.
    const BOOL closed = ::CloseHandle(handle);
    const DWORD close_error = ::GetLastError();
    if (!Failed(result) && !closed) {
        result = FailedAt(HostStep::kClose, close_error, name);
    }
    return result;
}

// The handle still belongs to the descriptor: use it for calls, but close it only through
// CloseHostFile.
HANDLE HandleOf(const HostFile& file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.descriptor));
}

}  // namespace

// Any failure to open gives the default status, not just a missing name.
HostEntryStatus StatHostEntry(const std::filesystem::path& path) {
    const HANDLE handle = OpenForStatus(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    const HostEntryStatus entry = EntryStatusOf(handle);
    ::CloseHandle(handle);
    return entry;
}

bool IsHostFolder(const std::filesystem::path& path) {
    return StatHostEntry(path).kind == HostEntryKind::kFolder;
}

// The names come as UTF-16 and are given as UTF-8.
HostFolderNames ListHostFolder(const std::filesystem::path& path) {
    HostFolderNames listing;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((path / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder that exists but may not be listed is still reported as a folder, with no names.
        listing.is_folder = IsHostFolder(path);
        return listing;
    }
    listing.is_folder = true;
    // FindFirstFileW has already filled in the first entry, so it is handled before asking for the
    // next.
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            listing.names.push_back(std::filesystem::path(name).string());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return listing;
}

// The handle is kept as a C runtime descriptor, which closing the file closes with it.
HostFileResult OpenHostFile(HostFile& file, const std::filesystem::path& path, HostOpenMode mode) {
    const bool read_write = mode == HostOpenMode::kReadWrite;
    const DWORD access = read_write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Without FILE_SHARE_DELETE the file cannot be deleted or replaced while it is open here, not
    // even by ReplaceHostFile.
    const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailedAt(HostStep::kOpen, ::GetLastError(), path);
    }
    // The opened file itself is judged, not whatever the name holds by now.
    const HostEntryStatus entry = EntryStatusOf(handle);
    // A device name such as NUL opens without error and is turned away here.
    if (entry.kind != HostEntryKind::kFile || (read_write && entry.read_only)) {
        ::CloseHandle(handle);
        return RefusedAt(HostStep::kOpen, entry);
    }
    LARGE_INTEGER size{};
    file.size = ::GetFileSizeEx(handle, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    // From success on, the descriptor owns the handle and only _close may release it; on failure
    // the handle is still ours to close.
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
    // At most 1 MiB comes back whatever the capacity, so a count below capacity does not mean the
    // end of the file; only 0 does.
    const DWORD asked =
        capacity < kMostBytesPerCall ? static_cast<DWORD>(capacity) : kMostBytesPerCall;
    DWORD read = 0;
    count = 0;
    if (!::ReadFile(HandleOf(file), buffer, asked, &read, nullptr)) {
        const DWORD code = ::GetLastError();
        return {DosErrorFromWindowsError(code, {}), HostStep::kRead,
                HostReasonOfWindowsError(code)};
    }
    count = read;
    return {};
}

HostFileResult CloseHostFile(HostFile& file) {
    // Closing a file that is not open, or closing it twice, succeeds and does nothing.
    if (file.descriptor < 0) {
        return {};
    }
    const int closed = ::_close(file.descriptor);
    const DWORD code = ::GetLastError();
    // Cleared even when the close failed, because the number may be given to another file and must
    // not be closed again.
    file.descriptor = -1;
    if (closed != 0) {
        return {DosErrorFromWindowsError(code, {}), HostStep::kClose,
                HostReasonOfWindowsError(code)};
    }
    return {};
}

HostFileResult ReplaceHostFile(const std::filesystem::path& path,
                               const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path target = FinalName(path);
    ReplacedFile replaced;
    HostFileResult result = InspectTarget(target, replaced);
    if (Failed(result)) {
        return result;
    }
    std::filesystem::path temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The temporary file lies in the target's own folder because MoveFileExW, without
    // MOVEFILE_COPY_ALLOWED, cannot move a file to another volume.
    result = CreateTemporary(FolderOf(target), replaced.attributes, temporary, handle);
    if (Failed(result)) {
        return result;
    }
    result = FillTemporary(handle, temporary, bytes);
    if (!Failed(result) && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = FailedAt(HostStep::kRename, ::GetLastError(), target);
    }
    // Until the move succeeds the target is untouched, so removing the temporary file is all the
    // cleanup needed.
    if (Failed(result)) {
        ::DeleteFileW(temporary.c_str());
    }
    return result;
}

// Makes one level only; a missing parent or a name already in use is a failure.
int MakeHostFolder(const std::filesystem::path& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

int RemoveHostFile(const std::filesystem::path& path) {
    // A missing name passes this check and gets its error number from DeleteFileW.
    const HostEntryStatus entry = StatHostEntry(path);
    if (entry.kind == HostEntryKind::kFolder || entry.read_only) {
        return kDosAccessDenied;
    }
    if (::DeleteFileW(path.c_str())) {
        return kDosNone;
    }
    return DosErrorFromWindowsError(::GetLastError(), path);
}

// Missing names and folders are left as they are, without a report.
void SetHostReadOnly(const std::filesystem::path& path, bool read_only) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    // Only the read-only bit changes. A file with just that bit (0x1) would end at 0, so
    // FILE_ATTRIBUTE_NORMAL is set instead.
    const DWORD changed = read_only ? (attributes | FILE_ATTRIBUTE_READONLY)
                                    : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesW(path.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed);
}
