/*
 * Keeps a disk image open on Windows through one handle, whose share mode serves as the lock.
 * Opening tries for exclusive write access and falls back to reading when the file is
 * write-protected or in use, recording which in read_only and held_elsewhere. Reads and writes
 * carry their own offsets and are cut into chunks. The journal uses a separate handle, which goes
 * from WriteHostJournal to FlushHostJournal, or to CloseHostJournal after a failure. Callers must
 * heed the two flags before writing, since WriteHostImageAt doesn't test them.
 */
#include <windows.h>

#include "platform/dos_errors.h"
#include "platform/host/host_files.h"
#include "platform/host/host_image_file.h"
#include "platform/host/host_win32.h"

namespace {

// ReadFile and WriteFile count in a 32-bit DWORD, so larger requests are split.
constexpr DWORD kMostBytesPerCall = 1u << 20;

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Gives -1 for an invalid handle, the value the structs use for "not open".
std::intptr_t HandleValueOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

HANDLE OpenImage(const std::filesystem::path& path, DWORD access, DWORD share) {
    return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// Splits the offset into two 32-bit halves: 0x100000200 becomes Offset 0x200 and OffsetHigh 1. The
// handles are opened without FILE_FLAG_OVERLAPPED, so the calls still finish before they return.
OVERLAPPED OverlappedAt(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

DWORD ChunkOf(std::size_t count) {
    return count < kMostBytesPerCall ? static_cast<DWORD>(count) : kMostBytesPerCall;
}

// Each pass writes at most one chunk and moves on by what was really written: 2.5 MiB takes at
// least three passes. A failure leaves the earlier chunks in the file.
HostFileResult WriteAll(HANDLE handle, std::uint64_t offset, const std::uint8_t* bytes,
                        std::size_t count, const std::filesystem::path& path) {
    while (count > 0) {
        OVERLAPPED at = OverlappedAt(offset);
        DWORD written = 0;
        if (!::WriteFile(handle, bytes, ChunkOf(count), &written, &at)) {
            return FailedAtWindowsError(HostStep::kWrite, ::GetLastError(), path);
        }
        // Success with nothing written would repeat without end, so it is reported as a full disk.
        if (written == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite,
                    HostReasonOfWindowsError(ERROR_DISK_FULL)};
        }
        bytes += written;
        count -= written;
        offset += written;
    }
    return {};
}

}  // namespace

// An open with write access that shares nothing is the lock: while it is held, no other
// program opens the image at all. A sharing violation means another program has it open.
HostFileResult OpenHostImage(HostImageFile& image, const std::filesystem::path& path) {
    // Any earlier handle is forgotten here, not closed; an open image must be closed first.
    image = {};
    image.path = path;
    const HostEntryStatus named = StatHostEntry(path);
    image.read_only = named.kind == HostEntryKind::kFile && named.read_only;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Starting from access denied sends a file with the read-only attribute straight to the
    // read-only branch, with no attempt to write.
    DWORD error = ERROR_ACCESS_DENIED;
    if (!image.read_only) {
        handle = OpenImage(path, GENERIC_READ | GENERIC_WRITE, 0);
        error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    }
    if (error == ERROR_SHARING_VIOLATION) {
        image.held_elsewhere = true;
        // Sharing both reading and writing lets this open stand beside a program that already has
        // the file open for writing. It still fails if that program doesn't share reading.
        handle = OpenImage(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    } else if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
        image.read_only = true;
        // Sharing only reading keeps writers out while the image is open. If one is already there,
        // the open meets a sharing violation and is repeated with writing shared.
        handle = OpenImage(path, GENERIC_READ, FILE_SHARE_READ);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
            image.held_elsewhere = true;
            handle = OpenImage(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD last_error = ::GetLastError();
        // Set anew from the last attempt: if the second open fails because the file has gone, the
        // flag from the first violation is cleared.
        image.held_elsewhere = last_error == ERROR_SHARING_VIOLATION;
        return FailedAtWindowsError(HostStep::kOpen, last_error, path);
    }
    image.handle = HandleValueOf(handle);
    // The file opened is judged, not whatever its name holds by now.
    const HostEntryStatus opened = StatHostImage(image);
    // A folder or device is closed again before the refusal, so a failed open leaves no handle
    // behind.
    if (opened.kind != HostEntryKind::kFile) {
        CloseHostImage(image);
        return RefusedAt(HostStep::kOpen, opened);
    }
    return {};
}

// Closing the handle also ends the exclusive share mode, after which others can open the image.
void CloseHostImage(HostImageFile& image) {
    if (image.handle != -1) {
        ::CloseHandle(HandleOf(image.handle));
    }
    image.handle = -1;
}

HostFileResult ReadHostImageAt(HostImageFile& image, std::uint64_t offset, std::uint8_t* bytes,
                               std::size_t count, std::size_t& done) {
    done = 0;
    while (done < count) {
        OVERLAPPED at = OverlappedAt(offset + done);
        DWORD read = 0;
        if (!::ReadFile(HandleOf(image.handle), bytes + done, ChunkOf(count - done), &read, &at)) {
            const DWORD error = ::GetLastError();
            // Reading at or past the end with an explicit offset can fail with this error instead
            // of returning zero bytes; both count as the end, and done holds what came before.
            if (error == ERROR_HANDLE_EOF) {
                break;
            }
            return FailedAtWindowsError(HostStep::kRead, error, image.path);
        }
        if (read == 0) {
            break;
        }
        done += read;
    }
    return {};
}

HostFileResult WriteHostImageAt(HostImageFile& image, std::uint64_t offset,
                                const std::uint8_t* bytes, std::size_t count) {
    return WriteAll(HandleOf(image.handle), offset, bytes, count, image.path);
}

HostFileResult FlushHostImage(HostImageFile& image) {
    // FlushFileBuffers needs a handle with write access, so an image opened read-only can't be
    // flushed.
    if (!::FlushFileBuffers(HandleOf(image.handle))) {
        return FailedAtWindowsError(HostStep::kFlush, ::GetLastError(), image.path);
    }
    return {};
}

HostEntryStatus StatHostImage(const HostImageFile& image) {
    return EntryStatusOfHandle(HandleOf(image.handle));
}

// Written through, as the host's replacements are: a Windows folder has no flush of its own.
HostFileResult WriteHostJournal(HostJournalFile& journal, const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
    journal.path = path;
    // CREATE_ALWAYS empties an existing journal, and share mode 0 keeps others from opening it
    // until it is closed.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailedAtWindowsError(HostStep::kOpen, ::GetLastError(), path);
    }
    journal.handle = HandleValueOf(handle);
    // On failure the handle stays in journal for CloseHostJournal to release.
    return WriteAll(handle, 0, bytes.data(), bytes.size(), path);
}

HostFileResult FlushHostJournal(HostJournalFile& journal) {
    const HANDLE handle = HandleOf(journal.handle);
    // A failed flush returns with the handle still set, so the caller must then use
    // CloseHostJournal.
    if (!::FlushFileBuffers(handle)) {
        return FailedAtWindowsError(HostStep::kFlush, ::GetLastError(), journal.path);
    }
    // Cleared before the close, so a failed close is not followed by a second one on the same
    // handle.
    journal.handle = -1;
    if (!::CloseHandle(handle)) {
        return FailedAtWindowsError(HostStep::kClose, ::GetLastError(), journal.path);
    }
    return {};
}

void CloseHostJournal(HostJournalFile& journal) {
    if (journal.handle != -1) {
        ::CloseHandle(HandleOf(journal.handle));
    }
    journal.handle = -1;
}

HostFileResult RemoveHostJournal(const std::filesystem::path& path) {
    if (!::DeleteFileW(path.c_str())) {
        const DWORD error = ::GetLastError();
        // Only a missing file counts as already removed; a missing folder is reported as a
        // failure.
        if (error == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return FailedAtWindowsError(HostStep::kWrite, error, path);
    }
    return {};
}
