/*
 * Keeps a disk image open on POSIX through one descriptor, which carries both the lock and the
 * reads and writes at offsets. The journal has a descriptor of its own: it is written, then
 * flushed together with its folder, and later removed with another folder flush. Failures come
 * back as a HostFileResult built from errno, while a lock held by another program is only flagged
 * in the image. Callers must look at read_only and held_elsewhere before writing, since the write
 * call tests neither.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/host/host_file_calls.h"
#include "platform/host/host_files.h"
#include "platform/host/host_image_file.h"
#include "platform/host/host_posix.h"

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

int DescriptorOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// These errors forbid writing but may still allow reading, so OpenHostImage tries again read-only;
// others end the open.
bool RefusesWriting(int host_error) {
    return host_error == EACCES || host_error == EPERM || host_error == EROFS ||
           host_error == ETXTBSY;
}

// An OFD lock (or a classic record lock) that another open file holds on any byte.
bool OtherProgramHoldsARecordLock(int descriptor) {
#ifdef F_OFD_GETLK
    // Zeroed because F_OFD_GETLK demands an l_pid of 0.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    // Start 0 with length 0 covers the whole file, however far it grows.
    probe.l_len = 0;
    if (::fcntl(descriptor, F_OFD_GETLK, &probe) == 0) {
        // The kernel sets l_type to F_UNLCK when nothing conflicts; otherwise it describes the
        // lock in the way.
        return probe.l_type != F_UNLCK;
    }
#else
    (void)descriptor;
#endif
    return false;
}

// Only a lock that another holds counts; a host with no locks at all leaves the image free.
bool OtherProgramHoldsTheImage(int descriptor) {
    // A successful flock is not released here: it stays with the open descriptor and is the
    // image's own lock. Failures other than EWOULDBLOCK go on to the record lock test.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return true;
    }
    return OtherProgramHoldsARecordLock(descriptor);
}

// A signal may interrupt open, so EINTR repeats it. The mode matters only with O_CREAT.
int OpenWithRetry(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    for (;;) {
        const int descriptor = ::open(path.c_str(), flags | kOpenFlags, mode);
        if (descriptor >= 0 || errno != EINTR) {
            return descriptor;
        }
    }
}

// A created or removed name is durable only once the folder that holds it is flushed.
HostFileResult FlushFolderOf(const std::filesystem::path& path) {
    const int error = FlushHostFolder(FolderOf(path));
    return error == 0 ? HostFileResult{} : FailedAt(HostStep::kFlush, error, path);
}

// Continues after short writes: if 4 of 10 bytes at offset 100 are taken, the next call writes 6
// at offset 104. A failure leaves the earlier bytes in the file.
HostFileResult WriteAll(int descriptor, std::uint64_t offset, const std::uint8_t* bytes,
                        std::size_t count, const std::filesystem::path& path) {
    while (count > 0) {
        const ssize_t written = ::pwrite(descriptor, bytes, count, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes is reported as a full disk, as repeating it might never end.
        if (written <= 0) {
            return written < 0
                       ? FailedAt(HostStep::kWrite, errno, path)
                       : HostFileResult{kDosDiskWriteFault, HostStep::kWrite, HostReasonOf(ENOSPC)};
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return {};
}

}  // namespace

HostFileResult OpenHostImage(HostImageFile& image, const std::filesystem::path& path) {
    // This forgets any earlier handle without closing it, so an open image must be closed first.
    image = {};
    image.path = path;
    const HostEntryStatus named = StatHostEntry(path);
    image.read_only = named.kind == HostEntryKind::kFile && named.read_only;
    int descriptor = image.read_only ? -1 : OpenWithRetry(path, O_RDWR);
    // read_only is tested first, because errno says nothing when the open for writing was skipped.
    if (descriptor < 0 && (image.read_only || RefusesWriting(errno))) {
        image.read_only = true;
        descriptor = OpenWithRetry(path, O_RDONLY);
    }
    if (descriptor < 0) {
        return FailedAt(HostStep::kOpen, errno, path);
    }
    image.handle = descriptor;
    // The file opened is judged, not whatever its name holds by now.
    const HostEntryStatus opened = StatHostImage(image);
    if (opened.kind != HostEntryKind::kFile) {
        CloseHostImage(image);
        return RefusedAt(HostStep::kOpen, opened);
    }
    // Catches a file whose write bits changed, or whose name was replaced, after the look by path.
    image.read_only = image.read_only || opened.read_only;
    // A held image still opens with success; the flag alone tells the caller.
    image.held_elsewhere = OtherProgramHoldsTheImage(descriptor);
    return {};
}

void CloseHostImage(HostImageFile& image) {
    if (image.handle >= 0) {
        ::close(DescriptorOf(image.handle));  // the lock goes with the last descriptor
    }
    image.handle = -1;
}

// Gathers short reads until count is reached or the file ends: 512 bytes asked at offset 900 of a
// 1000-byte file give done = 100 and success.
HostFileResult ReadHostImageAt(HostImageFile& image, std::uint64_t offset, std::uint8_t* bytes,
                               std::size_t count, std::size_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t read = ::pread(DescriptorOf(image.handle), bytes + done, count - done,
                                     static_cast<off_t>(offset + done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return FailedAt(HostStep::kRead, errno, image.path);
        }
        if (read == 0) {
            break;
        }
        done += static_cast<std::size_t>(read);
    }
    return {};
}

HostFileResult WriteHostImageAt(HostImageFile& image, std::uint64_t offset,
                                const std::uint8_t* bytes, std::size_t count) {
    return WriteAll(DescriptorOf(image.handle), offset, bytes, count, image.path);
}

HostFileResult FlushHostImage(HostImageFile& image) {
    if (::fsync(DescriptorOf(image.handle)) != 0) {
        return FailedAt(HostStep::kFlush, errno, image.path);
    }
    return {};
}

HostEntryStatus StatHostImage(const HostImageFile& image) {
    struct stat status {};
    if (::fstat(DescriptorOf(image.handle), &status) != 0) {
        return {};
    }
    return EntryStatusOf(status);
}

HostFileResult WriteHostJournal(HostJournalFile& journal, const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
    journal.path = path;
    // Mode 0600 keeps a new journal, which holds image contents, to its owner.
    const int descriptor = OpenWithRetry(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) {
        return FailedAt(HostStep::kOpen, errno, path);
    }
    journal.handle = descriptor;
    // If this fails the descriptor stays in journal, and CloseHostJournal must release it.
    return WriteAll(descriptor, 0, bytes.data(), bytes.size(), path);
}

// The contents are flushed before the folder, so a durable name never leads to unflushed bytes. A
// failed fsync leaves the journal open for CloseHostJournal.
HostFileResult FlushHostJournal(HostJournalFile& journal) {
    const int descriptor = DescriptorOf(journal.handle);
    if (::fsync(descriptor) != 0) {
        return FailedAt(HostStep::kFlush, errno, journal.path);
    }
    // Cleared before close, so that a later CloseHostJournal can't close a descriptor number
    // already given to another file.
    journal.handle = -1;
    if (::close(descriptor) != 0) {
        return FailedAt(HostStep::kClose, errno, journal.path);
    }
    return FlushFolderOf(journal.path);
}

void CloseHostJournal(HostJournalFile& journal) {
    if (journal.handle >= 0) {
        ::close(DescriptorOf(journal.handle));
    }
    journal.handle = -1;
}

HostFileResult RemoveHostJournal(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) {
        // With no journal there, nothing changed in the folder and no flush is needed.
        return errno == ENOENT ? HostFileResult{} : FailedAt(HostStep::kWrite, errno, path);
    }
    return FlushFolderOf(path);
}
