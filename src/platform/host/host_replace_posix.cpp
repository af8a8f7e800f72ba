#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/host/host_replace.h"

namespace {

constexpr int kMostLinksFollowed = 40;
constexpr int kMostNamesTried = 100;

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

// Names of the program's own files start with a dot, so the DOS view never shows them.
std::filesystem::path NewOwnName(const std::filesystem::path& folder) {
    static int counter = 0;
    return folder /
           (".kelconf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
}

// Tries fresh names until make succeeds or fails otherwise than with EEXIST; the errno
// of the last try is left for the caller.
template <typename Make>
std::filesystem::path MakeWithOwnName(const std::filesystem::path& folder, Make make) {
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        const std::filesystem::path name = NewOwnName(folder);
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

HostFileResult CreateTemporary(const std::filesystem::path& folder, std::filesystem::path& name,
                               int& descriptor) {
    name = MakeWithOwnName(folder, [&](const std::filesystem::path& tried) {
        descriptor = ::open(tried.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return descriptor >= 0;
    });
    if (name.empty()) {
        return FailedAt(HostStep::kOpen, errno, folder / ".kelconf");
    }
    return {};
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
void KeepModeAndOwner(int descriptor, const HostTarget& target, bool make_writable) {
    if (target.status.kind != HostEntryKind::kFile) {
        return;
    }
    // Only a privileged writer can keep another owner; the file is otherwise the writer's own.
    [[maybe_unused]] const int owner_kept =
        ::fchown(descriptor, target.status.owner, target.status.group);
    const mode_t mode = target.status.mode | (make_writable ? S_IWUSR : 0);
    ::fchmod(descriptor, mode);
}

// A file system that cannot flush a folder says EINVAL; the renames then stand as done.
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

// A second name for each old file, so that it can be put back. A host that allows no
// second name leaves that file without a way back; the commit goes on.
void KeepOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (file.target.status.kind != HostEntryKind::kFile) {
            continue;
        }
        file.backup = MakeWithOwnName(FolderOf(file.target.path), [&](const auto& name) {
            return ::link(file.target.path.c_str(), name.c_str()) == 0;
        });
    }
}

// Puts back the old file of every target already replaced; a target that was new goes.
void PutBackOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (!file.replaced) {
            continue;
        }
        if (!file.backup.empty() && ::rename(file.backup.c_str(), file.target.path.c_str()) == 0) {
            file.backup.clear();
            file.replaced = false;
        } else if (file.target.status.kind == HostEntryKind::kMissing &&
                   ::unlink(file.target.path.c_str()) == 0) {
            file.replaced = false;
        }
    }
}

HostFileResult FlushEachFolderOnce(const std::vector<HostStagedFile>& files, std::size_t& failed) {
    std::vector<std::filesystem::path> flushed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path folder = FolderOf(files[i].target.path);
        if (std::find(flushed.begin(), flushed.end(), folder) != flushed.end()) {
            continue;
        }
        const HostFileResult result = FlushFolder(folder);
        if (Failed(result)) {
            failed = i;
            return result;
        }
        flushed.push_back(folder);
    }
    return {};
}

}  // namespace

HostFileResult InspectHostTarget(const std::filesystem::path& path, bool may_make_writable,
                                 HostTarget& target) {
    target.path = path;
    if (!FollowLinks(target.path)) {
        return FailedAt(HostStep::kOpen, ELOOP, path);
    }
    target.status = StatHostEntry(target.path);
    const bool file = target.status.kind == HostEntryKind::kFile;
    if (target.status.kind != HostEntryKind::kMissing &&
        (!file || (target.status.read_only && !may_make_writable))) {
        return RefusedAt(HostStep::kOpen, target.status);
    }
    return {};
}

HostFileResult StageHostFile(const HostTarget& target, const std::vector<std::uint8_t>& bytes,
                             bool make_writable, HostStagedFile& staged) {
    staged = {target, {}, {}, false};
    int descriptor = -1;
    HostFileResult result = CreateTemporary(FolderOf(target.path), staged.temporary, descriptor);
    if (Failed(result)) {
        return result;
    }
    KeepModeAndOwner(descriptor, target, make_writable);
    result = WriteAll(descriptor, bytes, staged.temporary);
    if (!Failed(result) && ::fsync(descriptor) != 0) {
        result = FailedAt(HostStep::kFlush, errno, staged.temporary);
    }
    const int closed = ::close(descriptor);
    const int close_error = errno;
    if (!Failed(result) && closed != 0) {
        result = FailedAt(HostStep::kClose, close_error, staged.temporary);
    }
    return result;
}

HostFileResult CommitHostFiles(std::vector<HostStagedFile>& files, std::size_t& failed) {
    KeepOldFiles(files);
    HostFileResult result;
    for (std::size_t i = 0; i < files.size() && !Failed(result); ++i) {
        HostStagedFile& file = files[i];
        if (::rename(file.temporary.c_str(), file.target.path.c_str()) != 0) {
            result = FailedAt(HostStep::kRename, errno, file.target.path);
            failed = i;
        } else {
            file.temporary.clear();
            file.replaced = true;
        }
    }
    if (!Failed(result)) {
        result = FlushEachFolderOnce(files, failed);
    }
    if (Failed(result)) {
        PutBackOldFiles(files);
    }
    DiscardHostFiles(files);
    return result;
}

void DiscardHostFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        for (std::filesystem::path* name : {&file.temporary, &file.backup}) {
            if (!name->empty()) {
                ::unlink(name->c_str());
                name->clear();
            }
        }
    }
}

std::filesystem::path MakeHostProbe(const std::filesystem::path& folder) {
    return MakeWithOwnName(folder, [](const std::filesystem::path& name) {
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            return false;
        }
        ::close(descriptor);
        return true;
    });
}
