#include <windows.h>

#include <string>

#include "platform/host/host_error_win32.h"
#include "platform/host/host_replace.h"

namespace {

constexpr int kMostNamesTried = 100;
constexpr DWORD kMostBytesPerCall = 1u << 20;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kMoveOver = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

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

// Names of the program's own files start with a dot, so the DOS view never shows them.
std::filesystem::path NewOwnName(const std::filesystem::path& folder) {
    static int counter = 0;
    return folder / (".kelconf-" + std::to_string(::GetCurrentProcessId()) + "-" +
                     std::to_string(counter++) + ".tmp");
}

bool NameTaken(DWORD code) {
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

// Tries fresh names until make succeeds or fails otherwise than with the name taken; the
// error of the last try is left in GetLastError for the caller.
template <typename Make>
std::filesystem::path MakeWithOwnName(const std::filesystem::path& folder, Make make) {
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        const std::filesystem::path name = NewOwnName(folder);
        if (make(name)) {
            return name;
        }
        if (!NameTaken(::GetLastError())) {
            return {};
        }
    }
    return {};
}

HANDLE CreateNewFile(const std::filesystem::path& name, DWORD attributes) {
    return ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
}

// The new file takes the hidden, system and archive attributes of the file it replaces.
HostFileResult CreateTemporary(const HostTarget& target, std::filesystem::path& name,
                               HANDLE& handle) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (target.status.kind == HostEntryKind::kFile) {
        const DWORD old = ::GetFileAttributesW(target.path.c_str());
        if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0) {
            attributes = old & kKeptAttributes;
        }
    }
    const std::filesystem::path folder = FolderOf(target.path);
    name = MakeWithOwnName(folder, [&](const std::filesystem::path& tried) {
        handle = CreateNewFile(tried, attributes);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (name.empty()) {
        return FailedAtWindowsError(HostStep::kOpen, ::GetLastError(), folder / ".kelconf");
    }
    return {};
}

HostFileResult WriteAll(HANDLE handle, const std::vector<std::uint8_t>& bytes,
                        const std::filesystem::path& name) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD asked = left < kMostBytesPerCall ? static_cast<DWORD>(left) : kMostBytesPerCall;
        DWORD count = 0;
        if (!::WriteFile(handle, bytes.data() + written, asked, &count, nullptr)) {
            return FailedAtWindowsError(HostStep::kWrite, ::GetLastError(), name);
        }
        if (count == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite, "the disk took no more bytes"};
        }
        written += count;
    }
    return {};
}

// The read-only attribute belongs to the file, not to one of its names: while an old file
// has it, neither it nor a second name of it can be replaced or removed.
void SetReadOnly(const std::filesystem::path& path, bool read_only) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const DWORD changed = read_only ? (attributes | FILE_ATTRIBUTE_READONLY)
                                    : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ::SetFileAttributesW(path.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed);
}

// A second name for each old file, so that it can be put back. A file system without
// hard links leaves that file without a way back; the commit goes on.
void KeepOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (file.target.status.kind != HostEntryKind::kFile) {
            continue;
        }
        file.backup = MakeWithOwnName(FolderOf(file.target.path), [&](const auto& name) {
            return ::CreateHardLinkW(name.c_str(), file.target.path.c_str(), nullptr) != 0;
        });
    }
}

HostFileResult MoveOver(HostStagedFile& file) {
    if (!::MoveFileExW(file.temporary.c_str(), file.target.path.c_str(), kMoveOver)) {
        return FailedAtWindowsError(HostStep::kRename, ::GetLastError(), file.target.path);
    }
    file.temporary.clear();
    file.replaced = true;
    return {};
}

// Only a target that may be made writable is read-only here. Every old file that stays
// gets its read-only attribute back, once its second name is gone.
void SetOldFilesReadOnly(const std::vector<HostStagedFile>& files, bool read_only) {
    for (const HostStagedFile& file : files) {
        if (file.target.status.read_only && !file.replaced) {
            SetReadOnly(file.target.path, read_only);
        }
    }
}

// A file that another program holds without sharing its deletion can neither be replaced
// nor lose a second name made for it: such a target stops the commit before any link.
HostFileResult CheckOldFilesReplaceable(const std::vector<HostStagedFile>& files,
                                        std::size_t& failed) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].target.status.kind != HostEntryKind::kFile) {
            continue;
        }
        const std::filesystem::path& path = files[i].target.path;
        const HANDLE handle =
            ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            failed = i;
            return FailedAtWindowsError(HostStep::kRename, ::GetLastError(), path);
        }
        ::CloseHandle(handle);
    }
    return {};
}

// Puts back the old file of every target already replaced; a target that was new goes.
void PutBackOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (!file.replaced) {
            continue;
        }
        if (!file.backup.empty() &&
            ::MoveFileExW(file.backup.c_str(), file.target.path.c_str(), kMoveOver)) {
            file.backup.clear();
            file.replaced = false;
        } else if (file.target.status.kind == HostEntryKind::kMissing &&
                   ::DeleteFileW(file.target.path.c_str())) {
            file.replaced = false;
        }
    }
}

}  // namespace

HostFileResult InspectHostTarget(const std::filesystem::path& path, bool may_make_writable,
                                 HostTarget& target) {
    target.path = FinalName(path);
    target.status = StatHostEntry(target.path);
    if (target.status.kind == HostEntryKind::kMissing) {
        const DWORD code = OpenErrorOf(target.path);
        return code == ERROR_FILE_NOT_FOUND
                   ? HostFileResult{}
                   : FailedAtWindowsError(HostStep::kOpen, code, target.path);
    }
    const bool file = target.status.kind == HostEntryKind::kFile;
    if (!file || (target.status.read_only && !may_make_writable)) {
        return RefusedAt(HostStep::kOpen, target.status);
    }
    return {};
}

HostFileResult StageHostFile(const HostTarget& target, const std::vector<std::uint8_t>& bytes,
                             bool /*make_writable: never read-only here*/, HostStagedFile& staged) {
    staged = {target, {}, {}, false};
    HANDLE handle = INVALID_HANDLE_VALUE;
    HostFileResult result = CreateTemporary(target, staged.temporary, handle);
    if (Failed(result)) {
        return result;
    }
    result = WriteAll(handle, bytes, staged.temporary);
    if (!Failed(result) && !::FlushFileBuffers(handle)) {
        result = FailedAtWindowsError(HostStep::kFlush, ::GetLastError(), staged.temporary);
    }
    const BOOL closed = ::CloseHandle(handle);
    const DWORD close_error = ::GetLastError();
    if (!Failed(result) && !closed) {
        result = FailedAtWindowsError(HostStep::kClose, close_error, staged.temporary);
    }
    return result;
}

// Each move is written through before it returns, so no folder is left to flush.
HostFileResult CommitHostFiles(std::vector<HostStagedFile>& files, std::size_t& failed) {
    SetOldFilesReadOnly(files, false);
    HostFileResult result = CheckOldFilesReplaceable(files, failed);
    if (!Failed(result)) {
        KeepOldFiles(files);
    }
    for (std::size_t i = 0; i < files.size() && !Failed(result); ++i) {
        result = MoveOver(files[i]);
        if (Failed(result)) {
            failed = i;
        }
    }
    if (Failed(result)) {
        PutBackOldFiles(files);
    }
    DiscardHostFiles(files);
    SetOldFilesReadOnly(files, true);
    return result;
}

void DiscardHostFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        for (std::filesystem::path* name : {&file.temporary, &file.backup}) {
            if (!name->empty()) {
                ::DeleteFileW(name->c_str());
                name->clear();
            }
        }
    }
}

std::filesystem::path MakeHostProbe(const std::filesystem::path& folder) {
    return MakeWithOwnName(folder, [](const std::filesystem::path& name) {
        const HANDLE handle = CreateNewFile(name, FILE_ATTRIBUTE_NORMAL);
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        ::CloseHandle(handle);
        return true;
    });
}
