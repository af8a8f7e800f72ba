#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos_errors.h"
#include "platform/host/host_files.h"

// The file services of the installation files: a file read or written whole, as
// bytes or as lines of text.

struct ByteImageRead {
    std::vector<std::uint8_t> bytes;  // the bytes read, at most the capacity
    IoFailure failure;
    FileAsRead as_read;
};
struct TextLinesRead {
    std::vector<std::string> lines;  // exactly the count asked for
    IoFailure failure;
    FileAsRead as_read;  // up to the line end, or the byte, that ended the text
};

// One file of a set that is written together (WriteFilesTogether).
struct FileToWrite {
    std::string path;  // DOS path
    std::vector<std::uint8_t> bytes;
    // Set: the bytes written are these, held by the caller until the write ends, and
    // bytes stays empty. A large image is written from where it is kept, not copied.
    const std::vector<std::uint8_t>* borrowed_bytes = nullptr;
    FileService service = FileService::kWriteByteImage;
    bool clears_read_only = false;  // a read-only target is made writable, not refused
    // Where the file that the target may be was found, and what was read of it: that
    // file is not replaced once it holds other bytes. Empty: no file to keep watch on.
    std::string loaded_path;
    FileAsRead loaded;
};

// Where a file to read lies is looked up, unless located gives it: where the path was
// found already, with the view's folder listings kept since.

// Opens for reading and writing, so that a read-only file fails with 5, unless the
// view only reads.
ByteImageRead ReadByteImage(const DosView& view, std::string_view path, std::size_t capacity,
                            const DosLocation* located = nullptr);
// Written beside the target and renamed over it, with fsync, so that the old file
// stays whole when the write fails. A read-only target fails with 5.
IoFailure WriteByteImage(DosView& view, std::string_view path,
                         const std::vector<std::uint8_t>& bytes);
FileToWrite ByteImageFile(std::string_view path, std::vector<std::uint8_t> bytes);
// The file writes bytes as they are when it is written; they must outlive the write.
FileToWrite BorrowedByteImageFile(std::string_view path, const std::vector<std::uint8_t>& bytes);
const std::vector<std::uint8_t>& BytesToWrite(const FileToWrite& file);
// Each line is cut to capacity characters.
TextLinesRead ReadTextLines(const DosView& view, std::string_view path, int count,
                            std::size_t capacity, const DosLocation* located = nullptr);
// Each line ends with 13, 10.
IoFailure WriteTextLines(DosView& view, std::string_view path,
                         const std::vector<std::string>& lines);
FileToWrite TextLinesFile(std::string_view path, const std::vector<std::string>& lines);

// True when the file, now as status says, still holds what was read of it: the stamp has
// not moved since the read began.
bool StillAsRead(const HostEntryStatus& now, const FileAsRead& as_read);
// Up to most bytes of the file at place, from its start; false when it cannot be read.
bool ReadFileStart(DriveBackend& drive, std::string_view place, std::uint64_t most,
                   std::vector<std::uint8_t>& bytes);
// True when the file at place on the drive holds the bytes that were read of it, read again.
bool HoldsWhatWasRead(DriveBackend& drive, std::string_view place, const FileAsRead& as_read);
