#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host/host_files.h"

// The host calls under a drive kept in a disk image file (host_image_file_posix.cpp,
// host_image_file_win32.cpp): the image opened and locked once for the run, read and
// written at offsets, and the journal that lies beside it while a change is under way.

struct HostImageFile {
    std::intptr_t handle = -1;  // a descriptor on POSIX, a HANDLE on Windows
    std::filesystem::path path;
    // The file has no write bit (POSIX) or the read-only attribute (Windows), or the host
    // would not open it for writing: nothing is ever written to it.
    bool read_only = false;
    // Another program holds the image: a lock on it (POSIX: flock or an OFD lock), or an
    // open that shares no access (Windows). Nothing is written to it then.
    bool held_elsewhere = false;
};

// Opens the image for reading and, where the host allows, writing; a file with no write
// bit is opened for reading only, even for root. The lock is taken at once and kept until
// the image is closed: on POSIX flock(LOCK_EX|LOCK_NB) and a look for an OFD lock that
// another program holds, on Windows an open that shares nothing with anyone. A Windows
// image that another program opened sharing nothing cannot be opened at all: the open
// fails, with held_elsewhere set.
HostFileResult OpenHostImage(HostImageFile& image, const std::filesystem::path& path);
void CloseHostImage(HostImageFile& image);

// Reads count bytes at offset; done is fewer only at the file's end.
HostFileResult ReadHostImageAt(HostImageFile& image, std::uint64_t offset, std::uint8_t* bytes,
                               std::size_t count, std::size_t& done);
HostFileResult WriteHostImageAt(HostImageFile& image, std::uint64_t offset,
                                const std::uint8_t* bytes, std::size_t count);
HostFileResult FlushHostImage(HostImageFile& image);
// The file as it stands now: its size, and a stamp that moves whenever it is written.
HostEntryStatus StatHostImage(const HostImageFile& image);

// The journal of an image: a name beside it that no DOS name can be.
std::filesystem::path HostJournalPathOf(const std::filesystem::path& image_path);

struct HostJournalFile {
    std::intptr_t handle = -1;
    std::filesystem::path path;
};

// Creates the journal anew, or empties the one there, and writes the bytes.
HostFileResult WriteHostJournal(HostJournalFile& journal, const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes);
// Flushes the journal, closes it and flushes its folder, so that it outlives a crash.
HostFileResult FlushHostJournal(HostJournalFile& journal);
// Closes a journal left open by a failure, without a flush.
void CloseHostJournal(HostJournalFile& journal);
// A journal holds a few sectors; a longer file is read only this far, which no journal is.
inline constexpr std::uint64_t kMostJournalBytes = 16u << 20;
// present is false, with no failure, when there is no journal.
HostFileResult ReadHostJournal(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                               bool& present);
// Removes the journal and flushes its folder; a missing journal is no failure.
HostFileResult RemoveHostJournal(const std::filesystem::path& path);
