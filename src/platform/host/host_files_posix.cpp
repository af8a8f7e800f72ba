#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/host/host_file_calls.h"
#include "platform/host/host_files.h"
#include "platform/host/host_posix.h"

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Host failures that no DOS error names become DOS critical errors, 150 and above:
// 150 plus the DOS critical error code.
constexpr int kDriveNotReady = kDosFirstDeviceError + 2;
constexpr int kSeekError = kDosFirstDeviceError + 6;
constexpr int kGeneralFailure = kDosFirstDeviceError + 12;

std::int64_t NanosecondsOf(const struct timespec& time) {
    constexpr std::int64_t kPerSecond = 1000000000;
    return static_cast<std::int64_t>(time.tv_sec) * kPerSecond +
           static_cast<std::int64_t>(time.tv_nsec);
}

int DescriptorOf(const HostFile& file) {
    return static_cast<int>(file.handle);
}

ListedKind ListedKindOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return ListedKind::kFile;
        case DT_DIR:
            return ListedKind::kFolder;
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK:
            return ListedKind::kOther;
        default:
            return ListedKind::kUnknown;
    }
}

}  // namespace

// The one reading of a host mode: its kind, and read-only for a file without write bits.
HostEntryStatus EntryStatusOf(const struct stat& status) {
    HostEntryStatus entry;
    if (S_ISREG(status.st_mode)) {
        entry.kind = HostEntryKind::kFile;
        entry.read_only = (status.st_mode & kWriteBits) == 0;
    } else if (S_ISDIR(status.st_mode)) {
        entry.kind = HostEntryKind::kFolder;
    } else {
        entry.kind = HostEntryKind::kOther;
    }
    entry.traits = {static_cast<std::uint32_t>(status.st_mode & 07777),
                    static_cast<std::uint32_t>(status.st_uid),
                    static_cast<std::uint32_t>(status.st_gid)};
    entry.stamp = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino),
                   static_cast<std::uint64_t>(status.st_size), NanosecondsOf(status.st_mtim),
                   NanosecondsOf(status.st_ctim)};
    return entry;
}

HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path) {
    return {DosErrorFromErrno(host_error, path), step, HostReasonOf(host_error)};
}

// The one place where a host error becomes a DOS error number. A missing name is
// "file not found" only when its folder exists; otherwise the path itself is missing.
int DosErrorFromErrno(int host_error, const std::filesystem::path& path) {
    switch (host_error) {
        case 0:
            return kDosNone;
        case ENOENT:
            return IsHostFolder(FolderOf(path)) ? kDosFileNotFound : kDosPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EEXIST:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
        case ENOTEMPTY:
            return kDosAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDosDiskWriteFault;
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
            return kDriveNotReady;
        case ESPIPE:
            return kSeekError;
        default:
            return kGeneralFailure;
    }
}

std::string HostReasonOf(int host_error) {
    return std::strerror(host_error);
}

// Into a small buffer on the stack: the C library's own would take a page of the heap.
std::filesystem::path HostWorkingDirectory(std::error_code& error) {
    char buffer[1024];
    if (::getcwd(buffer, sizeof buffer) != nullptr) {
        error.clear();
        return buffer;
    }
    return std::filesystem::current_path(error);  // a longer one, or none
}

HostEntryStatus StatHostEntry(HostPathChars path) {
    struct stat status {};
    if (::stat(path.chars, &status) != 0) {
        return {};
    }
    return EntryStatusOf(status);
}

std::string HostNameText(std::string name) {
    return name;  // the host names files in bytes
}

bool CopyDosNameOfHostName(HostNameView host_name, char* dos_name) {
    host_name.copy(dos_name, host_name.size());
    return true;
}

std::filesystem::path::string_type HostNameOfDosName(std::string_view dos_name) {
    return std::string(dos_name);
}

namespace {

// A folder that opening did not open is one all the same unless it was missing or no
// folder: only that one needs a stat.
bool IsUnopenedFolder(HostPathChars path, int open_error) {
    return open_error != ENOENT && open_error != ENOTDIR && IsHostFolder(path);
}

// Every folder lists "." and "..".
bool IsDotName(const char* listed) {
    return listed[0] == '.' && (listed[1] == '\0' || (listed[1] == '.' && listed[2] == '\0'));
}

void TakeListedName(const char* listed, unsigned char type,
                    const std::function<void(HostNameView, ListedKind)>& take) {
    if (!IsDotName(listed)) {
        take(listed, ListedKindOf(type));
    }
}

#if defined(__linux__) && defined(__GLIBC__)
// The entries come from the kernel into one buffer for the program, where readdir would
// take 32 KiB of the heap and a stat of the folder for each folder listed. Only the pages
// that a listing fills are ever touched; take must list nothing itself.
alignas(struct dirent64) char listed_entries[32768];
#endif

}  // namespace

#if defined(__linux__) && defined(__GLIBC__)
bool ListHostFolder(HostPathChars path, const std::function<void(HostNameView, ListedKind)>& take) {
    const int folder = ::open(path.chars, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return IsUnopenedFolder(path, errno);
    }
    for (;;) {
        const ssize_t filled = ::getdents64(folder, listed_entries, sizeof listed_entries);
        if (filled < 0 && errno == EINTR) {
            continue;
        }
        if (filled <= 0) {
            break;  // the end, or a folder that cannot be read further, as readdir ends
        }
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(listed_entries + at);
            at += entry->d_reclen;
            TakeListedName(entry->d_name, entry->d_type, take);
        }
    }
    ::close(folder);
    return true;
}
#else
bool ListHostFolder(HostPathChars path, const std::function<void(HostNameView, ListedKind)>& take) {
    DIR* folder = ::opendir(path.chars);
    if (folder == nullptr) {
        return IsUnopenedFolder(path, errno);
    }
    while (const dirent* entry = ::readdir(folder)) {
        TakeListedName(entry->d_name, entry->d_type, take);
    }
    ::closedir(folder);
    return true;
}
#endif

HostFileResult OpenHostFile(HostFile& file, HostPathChars path, HostOpenMode mode) {
    const int access = mode == HostOpenMode::kReadWrite ? O_RDWR : O_RDONLY;
    // Non-blocking, so that a named pipe cannot hold the open; it is judged below.
    const int descriptor = ::open(path.chars, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        const int open_error = errno;
        // The host refuses a read-only file to whoever is not root; kelconf says why.
        if (open_error == EACCES && mode == HostOpenMode::kReadWrite) {
            const HostEntryStatus entry = StatHostEntry(path);
            if (entry.read_only) {
                return RefusedAt(HostStep::kOpen, entry);
            }
        }
        return FailedAt(HostStep::kOpen, open_error, HostPathOfText(path.chars));
    }
    file.handle = descriptor;
    struct stat status {};
    return JudgeOpenedFile(
        file, ::fstat(descriptor, &status) == 0 ? EntryStatusOf(status) : HostEntryStatus{}, mode);
}

HostFileResult ReadHostFile(HostFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count) {
    count = 0;
    for (;;) {
        const ssize_t read = ::read(DescriptorOf(file), buffer, capacity);
        if (read >= 0) {
            count = static_cast<std::size_t>(read);
            return {};
        }
        const int read_error = errno;
        if (read_error != EINTR) {
            return {DosErrorFromErrno(read_error, {}), HostStep::kRead, HostReasonOf(read_error)};
        }
    }
}

HostFileResult CloseHostFile(HostFile& file) {
    if (file.handle == kNoHostHandle) {
        return {};
    }
    const int closed = ::close(DescriptorOf(file));
    const int close_error = errno;
    file.handle = kNoHostHandle;
    if (closed != 0) {
        return {DosErrorFromErrno(close_error, {}), HostStep::kClose, HostReasonOf(close_error)};
    }
    return {};
}

HostEntryStatus StatOpenHostFile(const HostFile& file) {
    struct stat status {};
    if (::fstat(DescriptorOf(file), &status) != 0) {
        return {};
    }
    return EntryStatusOf(status);
}

int MakeHostFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return kDosNone;
    }
    return DosErrorFromErrno(errno, path);
}

int RemoveHostFile(const std::filesystem::path& path) {
    const HostEntryStatus entry = StatHostEntry(path);
    if (entry.kind == HostEntryKind::kFolder || entry.read_only) {
        return kDosAccessDenied;
    }
    if (::unlink(path.c_str()) == 0) {
        return kDosNone;
    }
    return DosErrorFromErrno(errno, path);
}

int RemoveHostFolder(const std::filesystem::path& path) {
    if (::rmdir(path.c_str()) == 0) {
        return kDosNone;
    }
    return DosErrorFromErrno(errno, path);
}

void SetHostReadOnly(const std::filesystem::path& path, bool read_only) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    const mode_t mode = read_only ? (status.st_mode & ~kWriteBits) : (status.st_mode | S_IWUSR);
    ::chmod(path.c_str(), mode & 07777);
}
