#include <windows.h>

#include <string>

#include "platform/host/host_file_calls.h"
#include "platform/host/host_win32.h"

namespace {

constexpr DWORD kMostBytesPerCall = 1u << 20;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kMoveOver = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

HANDLE HandleOf(const HostFile& file) {
    return reinterpret_cast<HANDLE>(file.handle);
}

int LastError() {
    return static_cast<int>(::GetLastError());
}

// The name that finally holds the file when path is a symbolic link; a link is
// replaced by nothing but the file it names. A link to nothing stays as it is.
std::filesystem::path FinalName(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED);
    }
    ::CloseHandle(handle);
    if (length == 0 || length >= name.size()) {
        return path;
    }
    name.resize(length);
    return name;
}

// Why a name that the host shows no entry for could not be opened.
DWORD OpenErrorOf(const std::filesystem::path& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ::GetLastError();
    }
    ::CloseHandle(handle);
    return ERROR_ACCESS_DENIED;
}

// Only a target that may be made writable is read-only here. Every old file that stays
// gets its read-only attribute back, once its second name is gone: the attribute belongs
// to the file, so that while an old file has it, neither it nor a second name of it can
// be replaced or removed.
void SetOldFilesReadOnly(const std::vector<HostFileToSave>& files, bool read_only) {
    for (const HostFileToSave& file : files) {
        if (file.target.status.read_only && !file.replaced) {
            SetHostReadOnly(file.target.path, read_only);
        }
    }
}

}  // namespace

bool IsNameTaken(int host_error) {
    return host_error == ERROR_FILE_EXISTS || host_error == ERROR_ALREADY_EXISTS;
}

unsigned long HostProcessNumber() {
    static const unsigned long number = ::GetCurrentProcessId();
    return number;
}

int LookAtHostTarget(std::filesystem::path& path, HostEntryStatus& status) {
    path = FinalName(path);
    status = StatHostEntry(path);
    if (status.kind != HostEntryKind::kMissing) {
        return 0;
    }
    const DWORD code = OpenErrorOf(path);
    return code == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(code);
}

// The new file takes the hidden, system and archive attributes of the file it replaces,
// and is never read-only.
int CreateNewHostFile(const std::filesystem::path& path, const HostEntryStatus& replaced,
                      bool /*make_writable: never read-only here*/, HostFile& file) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (replaced.kind == HostEntryKind::kFile && (replaced.traits.bits & kKeptAttributes) != 0) {
        attributes = replaced.traits.bits & kKeptAttributes;
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                        nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    file.status = EntryStatusOfHandle(handle);
    return 0;
}

int WriteHostBytes(HostFile& file, const std::uint8_t* bytes, std::size_t count,
                   std::size_t& written) {
    const DWORD asked = count < kMostBytesPerCall ? static_cast<DWORD>(count) : kMostBytesPerCall;
    DWORD done = 0;
    written = 0;
    if (!::WriteFile(HandleOf(file), bytes, asked, &done, nullptr)) {
        return LastError();
    }
    written = done;
    return 0;
}

int FlushHostFile(HostFile& file) {
    return ::FlushFileBuffers(HandleOf(file)) ? 0 : LastError();
}

int AddHostName(const std::filesystem::path& file, const std::filesystem::path& name) {
    return ::CreateHardLinkW(name.c_str(), file.c_str(), nullptr) ? 0 : LastError();
}

int RenameHostFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), kMoveOver) ? 0 : LastError();
}

int RemoveHostName(const std::filesystem::path& path) {
    return ::DeleteFileW(path.c_str()) ? 0 : LastError();
}

// Each move is written through before it returns, so no folder is left to flush.
int FlushHostFolder(const std::filesystem::path& /*folder*/) {
    return 0;
}

bool IsNoSecondName(int host_error) {
    return host_error == ERROR_INVALID_FUNCTION || host_error == ERROR_NOT_SUPPORTED ||
           host_error == ERROR_TOO_MANY_LINKS;
}

// The lock file is hidden, so DOS lists no entry for it, and it goes when its handle is
// closed, by the system when the process ends in any way. Its name is no DOS name, but an
// emulator that shows long host names under short ones may show it while a save runs.
HostLockTry TryLockHostFolder(const std::filesystem::path& folder, std::intptr_t& handle) {
    const std::filesystem::path lock = folder / L".kelconf.lock";
    const HANDLE opened =
        ::CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
        handle = reinterpret_cast<std::intptr_t>(opened);
        return HostLockTry::kTaken;
    }
    const DWORD code = ::GetLastError();
    // A lock file that is being deleted refuses access until its last handle is closed.
    const bool there = ::GetFileAttributesW(lock.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (code == ERROR_SHARING_VIOLATION || (code == ERROR_ACCESS_DENIED && there)) {
        return HostLockTry::kHeld;
    }
    return HostLockTry::kNotLockable;
}

void CloseHostFolderLock(std::intptr_t& handle) {
    if (handle != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
        handle = -1;
    }
}

int FlushLockedHostFolder(std::intptr_t /*handle*/, const std::filesystem::path& folder) {
    return FlushHostFolder(folder);
}

// A new file takes the security the folder gives it; what else a Windows file keeps
// (streams, its descriptor) is not carried over.
void KeepOtherHostAttributes(const std::filesystem::path& /*old_file*/, HostFile& /*new_file*/,
                             std::string& /*lost*/) {}

// A file that another program holds without sharing its deletion can neither be replaced
// nor lose a second name made for it: such a target stops the commit before any link.
HostCommit PrepareOldHostFiles(std::vector<HostFileToSave>& files) {
    SetOldFilesReadOnly(files, false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].target.status.kind != HostEntryKind::kFile) {
            continue;
        }
        const std::filesystem::path& path = files[i].target.path;
        const HANDLE handle =
            ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return {FailedAtWindowsError(HostStep::kRename, ::GetLastError(), path), i};
        }
        ::CloseHandle(handle);
    }
    return {};
}

void RestoreOldHostFiles(const std::vector<HostFileToSave>& files) {
    SetOldFilesReadOnly(files, true);
}
