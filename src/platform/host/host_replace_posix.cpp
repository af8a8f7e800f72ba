#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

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

HostCommit PrepareOldHostFiles(std::vector<HostStagedFile>& /*files: nothing to prepare*/) {
    return {};
}

void RestoreOldHostFiles(const std::vector<HostStagedFile>& /*files: nothing to restore*/) {}
