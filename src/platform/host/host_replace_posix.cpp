#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_file_calls.h"
#include "platform/host/host_posix.h"

namespace {

constexpr int kMostLinksFollowed = 40;

int DescriptorOf(const HostFile& file) {
    return static_cast<int>(file.handle);
}

// A replaced file keeps its permissions and, where the host allows it, its owner; only
// what differs from the new file is changed.
void KeepModeAndOwner(const HostFile& file, const HostEntryStatus& replaced, bool make_writable) {
    if (replaced.kind != HostEntryKind::kFile) {
        return;
    }
    const HostFileTraits& made = file.status.traits;
    const bool made_known = file.status.kind == HostEntryKind::kFile;
    bool owner_changed = false;
    if (!made_known || made.owner != replaced.traits.owner || made.group != replaced.traits.group) {
        // Only a privileged writer can keep another owner; the file is otherwise the
        // writer's own.
        owner_changed =
            ::fchown(DescriptorOf(file), replaced.traits.owner, replaced.traits.group) == 0;
    }
    const mode_t mode = replaced.traits.bits | (make_writable ? S_IWUSR : 0);
    // A change of owner may clear the set-user-ID and set-group-ID bits.
    if (!made_known || owner_changed || mode != made.bits) {
        ::fchmod(DescriptorOf(file), mode);
    }
}

#ifdef __linux__
// The file flags that a plain user may set and that change nothing of what the file holds
// or who may write it: no access times, no dump, compression, no copy on write, sync.
constexpr int kKeptFileFlags =
    FS_NOATIME_FL | FS_NODUMP_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL | FS_SYNC_FL;

bool IsUnsupported(int host_error) {
    return host_error == ENOTSUP || host_error == EOPNOTSUPP || host_error == ENOTTY ||
           host_error == ENOSYS || host_error == EINVAL;
}

std::vector<char> AttributeValue(int descriptor, const char* name, bool& present) {
    present = false;
    const ssize_t size = ::fgetxattr(descriptor, name, nullptr, 0);
    if (size < 0) {
        return {};
    }
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t read = ::fgetxattr(descriptor, name, value.data(), value.size());
    present = read == size;
    return value;
}

// Each extended attribute the new file lacks or holds otherwise is set; an equal one is
// left alone, so that a label the host gives every new file needs no permission.
void KeepExtendedAttributes(int old_descriptor, int new_descriptor, std::string& lost) {
    const ssize_t size = ::flistxattr(old_descriptor, nullptr, 0);
    if (size <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t listed = ::flistxattr(old_descriptor, names.data(), names.size());
    for (ssize_t at = 0; listed > 0 && at < listed;
         at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        bool old_present = false;
        const std::vector<char> value = AttributeValue(old_descriptor, name, old_present);
        bool new_present = false;
        const bool equal = AttributeValue(new_descriptor, name, new_present) == value;
        if (!old_present || (new_present && equal)) {
            continue;
        }
        if (::fsetxattr(new_descriptor, name, value.data(), value.size(), 0) != 0 && lost.empty()) {
            lost = std::string("the extended attribute ") + name + ": " + std::strerror(errno);
        }
    }
}

void KeepFileFlags(int old_descriptor, int new_descriptor, std::string& lost) {
    int flags = 0;
    if (::ioctl(old_descriptor, FS_IOC_GETFLAGS, &flags) != 0 || (flags & kKeptFileFlags) == 0) {
        return;
    }
    int new_flags = 0;
    if (::ioctl(new_descriptor, FS_IOC_GETFLAGS, &new_flags) != 0) {
        new_flags = 0;
    }
    if ((new_flags & kKeptFileFlags) == (flags & kKeptFileFlags)) {
        return;
    }
    new_flags = (new_flags & ~kKeptFileFlags) | (flags & kKeptFileFlags);
    if (::ioctl(new_descriptor, FS_IOC_SETFLAGS, &new_flags) != 0 && !IsUnsupported(errno) &&
        lost.empty()) {
        lost = std::string("the file flags: ") + std::strerror(errno);
    }
}
#endif

}  // namespace

bool IsNameTaken(int host_error) {
    return host_error == EEXIST;
}

unsigned long HostProcessNumber() {
    static const unsigned long number = static_cast<unsigned long>(::getpid());
    return number;
}

// A name that is no link is looked at once: its own status is the status of the file.
int LookAtHostTarget(std::filesystem::path& path, HostEntryStatus& status) {
    for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
        struct stat link_status {};
        if (::lstat(path.c_str(), &link_status) != 0) {
            status = {};
            return 0;
        }
        if (!S_ISLNK(link_status.st_mode)) {
            status = EntryStatusOf(link_status);
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return ELOOP;
        }
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(length)));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return ELOOP;
}

int CreateNewHostFile(const std::filesystem::path& path, const HostEntryStatus& replaced,
                      bool make_writable, HostFile& file) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return errno;
    }
    file.handle = descriptor;
    struct stat status {};
    file.status = ::fstat(descriptor, &status) == 0 ? EntryStatusOf(status) : HostEntryStatus{};
    KeepModeAndOwner(file, replaced, make_writable);
    return 0;
}

int WriteHostBytes(HostFile& file, const std::uint8_t* bytes, std::size_t count,
                   std::size_t& written) {
    written = 0;
    for (;;) {
        const ssize_t done = ::write(DescriptorOf(file), bytes, count);
        if (done >= 0) {
            written = static_cast<std::size_t>(done);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int FlushHostFile(HostFile& file) {
    return ::fsync(DescriptorOf(file)) == 0 ? 0 : errno;
}

int AddHostName(const std::filesystem::path& file, const std::filesystem::path& name) {
    return ::link(file.c_str(), name.c_str()) == 0 ? 0 : errno;
}

int RenameHostFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveHostName(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// A file system that cannot flush a folder says EINVAL; the renames then stand as done.
int FlushHostFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int error = 0;
    if (::fsync(descriptor) != 0 && errno != EINVAL) {
        error = errno;
    }
    ::close(descriptor);
    return error;
}

bool IsNoSecondName(int host_error) {
    return host_error == EPERM || host_error == ENOSYS || host_error == ENOTSUP ||
           host_error == EOPNOTSUPP || host_error == EMLINK;
}

HostLockTry TryLockHostFolder(const std::filesystem::path& folder, std::intptr_t& handle) {
    if (handle < 0) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            return HostLockTry::kNotLockable;
        }
        handle = descriptor;
    }
    for (;;) {
        if (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0) {
            return HostLockTry::kTaken;
        }
        if (errno == EWOULDBLOCK) {
            return HostLockTry::kHeld;
        }
        if (errno != EINTR) {
            return HostLockTry::kNotLockable;  // ENOLCK, or a folder that takes no flock
        }
    }
}

void CloseHostFolderLock(std::intptr_t& handle) {
    if (handle >= 0) {
        ::close(static_cast<int>(handle));
        handle = -1;
    }
}

int FlushLockedHostFolder(std::intptr_t handle, const std::filesystem::path& folder) {
    if (handle < 0) {
        return FlushHostFolder(folder);
    }
    return ::fsync(static_cast<int>(handle)) == 0 || errno == EINVAL ? 0 : errno;
}

// The old file is opened for reading only, which changes nothing of it.
void KeepOtherHostAttributes([[maybe_unused]] const std::filesystem::path& old_file,
                             [[maybe_unused]] HostFile& new_file,
                             [[maybe_unused]] std::string& lost) {
#ifdef __linux__
    const int old_descriptor =
        ::open(old_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (old_descriptor < 0) {
        return;
    }
    KeepExtendedAttributes(old_descriptor, DescriptorOf(new_file), lost);
    KeepFileFlags(old_descriptor, DescriptorOf(new_file), lost);
    ::close(old_descriptor);
#endif
}

HostCommit PrepareOldHostFiles(std::vector<HostFileToSave>& /*files: nothing to prepare*/) {
    return {};
}

void RestoreOldHostFiles(const std::vector<HostFileToSave>& /*files: nothing to restore*/) {}
