#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kMostLinksFollowed = 40;
constexpr int kMostTemporaryNamesTried = 100;

// Host failures that no DOS error names become DOS critical errors, 150 and above:
// 150 plus the DOS critical error code.
constexpr int kDriveNotReady = kDosFirstDeviceError + 2;
constexpr int kSeekError = kDosFirstDeviceError + 6;
constexpr int kGeneralFailure = kDosFirstDeviceError + 12;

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
    entry.device = static_cast<std::uint64_t>(status.st_dev);
    entry.inode = static_cast<std::uint64_t>(status.st_ino);
    return entry;
}

HostFileResult FailedAt(HostStep step, int host_error, const std::filesystem::path& path) {
    return {DosErrorFromErrno(host_error, path), step, HostReasonOf(host_error)};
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

// The name that finally holds the file when path is a symbolic link (or a chain of
// them); a link to nothing ends at the name where the file would be made.
bool FollowLinks(std::filesystem::path& path) {
    for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            return true;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            return false;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return false;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

struct ReplacedFile {
    bool exists = false;
    struct stat status {};
};

HostFileResult InspectTarget(const std::filesystem::path& target, ReplacedFile& replaced) {
    if (::stat(target.c_str(), &replaced.status) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return FailedAt(HostStep::kOpen, errno, target);
    }
    replaced.exists = true;
    const HostEntryStatus entry = EntryStatusOf(replaced.status);
    if (entry.kind != HostEntryKind::kFile || entry.read_only) {
        return RefusedAt(HostStep::kOpen, entry);
    }
    return {};
}

// Temporary names start with a dot, so the DOS view never shows them.
HostFileResult CreateTemporary(const std::filesystem::path& folder, std::filesystem::path& name,
                               int& descriptor) {
    static int counter = 0;
    for (int tried = 0; tried < kMostTemporaryNamesTried; ++tried) {
        name = folder / (".kelconf-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + ".tmp");
        descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            return {};
        }
        if (errno != EEXIST) {
            return FailedAt(HostStep::kOpen, errno, name);
        }
    }
    return FailedAt(HostStep::kOpen, EEXIST, name);
}

HostFileResult WriteAll(int descriptor, const std::vector<std::uint8_t>& bytes,
                        const std::filesystem::path& name) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return FailedAt(HostStep::kWrite, errno, name);
        }
        if (count == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite, "the disk took no more bytes"};
        }
        written += static_cast<std::size_t>(count);
    }
    return {};
}

// A replaced file keeps its permissions and, where the host allows it, its owner.
void KeepModeAndOwner(int descriptor, const ReplacedFile& replaced) {
    if (!replaced.exists) {
        return;
    }
    // Only a privileged writer can keep another owner; the file is otherwise the writer's own.
    [[maybe_unused]] const int owner_kept =
        ::fchown(descriptor, replaced.status.st_uid, replaced.status.st_gid);
    ::fchmod(descriptor, replaced.status.st_mode & 07777);
}

HostFileResult FillTemporary(int& descriptor, const std::filesystem::path& name,
                             const std::vector<std::uint8_t>& bytes, const ReplacedFile& replaced) {
    KeepModeAndOwner(descriptor, replaced);
    HostFileResult result = WriteAll(descriptor, bytes, name);
    if (!Failed(result) && ::fsync(descriptor) != 0) {
        result = FailedAt(HostStep::kFlush, errno, name);
    }
    const int closed = ::close(descriptor);
    const int close_error = errno;
    descriptor = -1;
    if (!Failed(result) && closed != 0) {
        result = FailedAt(HostStep::kClose, close_error, name);
    }
    return result;
}

// A file system that cannot flush a folder says EINVAL; the rename then stands as done.
HostFileResult FlushFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return FailedAt(HostStep::kFlush, errno, folder);
    }
    HostFileResult result;
    if (::fsync(descriptor) != 0 && errno != EINVAL) {
        result = FailedAt(HostStep::kFlush, errno, folder);
    }
    ::close(descriptor);
    return result;
}

}  // namespace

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

HostEntryStatus StatHostEntry(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {};
    }
    return EntryStatusOf(status);
}

bool IsHostFolder(const std::filesystem::path& path) {
    return StatHostEntry(path).kind == HostEntryKind::kFolder;
}

// Opening the folder tells a folder from anything else; only a folder that cannot be
// opened for other reasons needs a stat.
HostFolderNames ListHostFolder(const std::filesystem::path& path) {
    HostFolderNames listing;
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        listing.is_folder = errno != ENOENT && errno != ENOTDIR && IsHostFolder(path);
        return listing;
    }
    listing.is_folder = true;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            listing.names.emplace_back(name);
        }
    }
    ::closedir(folder);
    return listing;
}

HostFileResult OpenHostFile(HostFile& file, const std::filesystem::path& path, HostOpenMode mode) {
    const int access = mode == HostOpenMode::kReadWrite ? O_RDWR : O_RDONLY;
    // Non-blocking, so that a named pipe cannot hold the open; it is refused below.
    file.descriptor = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.descriptor < 0) {
        const int open_error = errno;
        // The host refuses a read-only file to whoever is not root; kelconf says why.
        if (open_error == EACCES && mode == HostOpenMode::kReadWrite) {
            const HostEntryStatus entry = StatHostEntry(path);
            if (entry.read_only) {
                return RefusedAt(HostStep::kOpen, entry);
            }
        }
        return FailedAt(HostStep::kOpen, open_error, path);
    }
    // The opened file itself is judged, not whatever the name holds by now.
    struct stat status {};
    const HostEntryStatus entry =
        ::fstat(file.descriptor, &status) == 0 ? EntryStatusOf(status) : HostEntryStatus{};
    if (entry.kind != HostEntryKind::kFile ||
        (mode == HostOpenMode::kReadWrite && entry.read_only)) {
        ::close(file.descriptor);
        file.descriptor = -1;
        return RefusedAt(HostStep::kOpen, entry);
    }
    file.size = static_cast<std::uint64_t>(status.st_size);
    return {};
}

HostFileResult ReadHostFile(HostFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count) {
    count = 0;
    for (;;) {
        const ssize_t read = ::read(file.descriptor, buffer, capacity);
        if (read >= 0) {
            count = static_cast<std::size_t>(read);
            return {};
        }
        if (errno != EINTR) {
            return {DosErrorFromErrno(errno, {}), HostStep::kRead, HostReasonOf(errno)};
        }
    }
}

HostFileResult CloseHostFile(HostFile& file) {
    if (file.descriptor < 0) {
        return {};
    }
    const int closed = ::close(file.descriptor);
    const int close_error = errno;
    file.descriptor = -1;
    if (closed != 0) {
        return {DosErrorFromErrno(close_error, {}), HostStep::kClose, HostReasonOf(close_error)};
    }
    return {};
}

HostFileResult ReplaceHostFile(const std::filesystem::path& path,
                               const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path target = path;
    if (!FollowLinks(target)) {
        return FailedAt(HostStep::kOpen, ELOOP, path);
    }
    ReplacedFile replaced;
    HostFileResult result = InspectTarget(target, replaced);
    if (Failed(result)) {
        return result;
    }
    const std::filesystem::path folder = FolderOf(target);
    std::filesystem::path temporary;
    int descriptor = -1;
    result = CreateTemporary(folder, temporary, descriptor);
    if (Failed(result)) {
        return result;
    }
    result = FillTemporary(descriptor, temporary, bytes, replaced);
    if (!Failed(result) && ::rename(temporary.c_str(), target.c_str()) != 0) {
        result = FailedAt(HostStep::kRename, errno, target);
    }
    if (Failed(result)) {
        ::unlink(temporary.c_str());
        return result;
    }
    return FlushFolder(folder);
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

void SetHostReadOnly(const std::filesystem::path& path, bool read_only) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    const mode_t mode = read_only ? (status.st_mode & ~kWriteBits) : (status.st_mode | S_IWUSR);
    ::chmod(path.c_str(), mode & 07777);
}
