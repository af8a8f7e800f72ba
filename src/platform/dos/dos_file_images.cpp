#include "platform/dos/dos_file_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/byte_digest.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_service.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;
constexpr std::size_t kReadChunk = 4096;
// How far a line may run past its capacity before the text is taken to end there.
constexpr std::size_t kLongLineLimit = 64 * 1024;

// What the folder's listing tells serves: a file is looked at only once it is opened.
HostFileResult CheckForReading(const DosLocation& location) {
    if (location.lookup != DosLookup::kFound) {
        return LookupFailure(location.lookup);
    }
    HostEntryStatus entry;
    entry.kind = KindAt(location);
    if (entry.kind == HostEntryKind::kFile) {
        return {};
    }
    if (entry.kind == HostEntryKind::kMissing) {
        return {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
    }
    return RefusedAt(HostStep::kOpen, entry);
}

// A read that gives less than it asked for, once the file's whole length is in, has met
// the file's end, and no further read is made to learn so: a file changed meanwhile has a
// new stamp, which is taken again after the read.
bool MetTheEnd(const DriveFile& file, std::size_t asked, std::size_t count, std::uint64_t length) {
    return count < asked && length == file.stamp.size;
}

// The buffer holds the length that the file had when opened and one byte more, which
// shows its end without a second buffer; it grows only for a file that grew since,
// and never beyond capacity.
HostFileResult ReadUpTo(DriveBackend& drive, DriveFile& file, std::size_t capacity,
                        std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, file.stamp.size + 1)));
    std::size_t total = 0;
    while (total < capacity) {
        if (total == bytes.size()) {
            bytes.resize(std::min(capacity, 2 * bytes.size()));
        }
        std::size_t count = 0;
        const std::size_t asked = bytes.size() - total;
        const HostFileResult result = drive.ReadFile(file, bytes.data() + total, asked, count);
        if (Failed(result)) {
            return result;
        }
        total += count;
        if (count == 0 || MetTheEnd(file, asked, count, total)) {
            break;
        }
    }
    bytes.resize(total);
    return {};
}

// Lines end at 13; a 10 right after a 13 belongs to that line end. A 10 alone ends a
// line too: a command file edited on the host has such line ends, and reading it as
// one long line would lose every command after the first on saving.
struct TextLineReader {
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::vector<std::string> lines;
    std::string line;
    std::size_t skipped = 0;  // bytes of the line passed over beyond its capacity
    bool after_return = false;
    bool ended = false;
};

void EndText(TextLineReader& reader) {
    if (!reader.ended && reader.lines.size() < reader.count) {
        reader.lines.push_back(std::move(reader.line));
    }
    reader.ended = true;
    reader.lines.resize(reader.count);
}

void EndLine(TextLineReader& reader, std::uint8_t byte) {
    reader.lines.push_back(std::move(reader.line));
    reader.line.clear();
    reader.skipped = 0;
    reader.after_return = byte == kCarriageReturn;
    reader.ended = reader.lines.size() >= reader.count;
}

// Where the next 13, 10 or 26 stands in bytes, or its size.
std::size_t TextBreak(const std::uint8_t* bytes, std::size_t size) {
    std::size_t nearest = size;
    for (const int code : {kCarriageReturn, kLineFeed, kEndOfText}) {
        const void* found = std::memchr(bytes, code, nearest);
        if (found != nullptr) {
            nearest = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
        }
    }
    return nearest;
}

// Takes the bytes of a line up to its next break: what fits its capacity is kept,
// the rest passed over. A line that runs on for more than kLongLineLimit bytes past
// its capacity ends the text, so that a file without line ends is not read whole.
std::size_t TakeLineBytes(TextLineReader& reader, const std::uint8_t* bytes, std::size_t size) {
    const std::size_t length = TextBreak(bytes, size);
    const std::size_t room = reader.capacity - std::min(reader.capacity, reader.line.size());
    const std::size_t kept = std::min(room, length);
    reader.line.append(reinterpret_cast<const char*>(bytes), kept);
    reader.skipped += length - kept;
    if (reader.skipped > kLongLineLimit) {
        EndText(reader);
    }
    return length;
}

// Gives how many of the bytes the text took: up to the byte that ended it, that one included.
std::size_t TakeTextBytes(TextLineReader& reader, const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size && !reader.ended) {
        const std::uint8_t byte = bytes[at];
        const bool after_return = reader.after_return;
        reader.after_return = false;
        if (after_return && byte == kLineFeed) {
            ++at;
        } else if (byte == kEndOfText) {
            EndText(reader);
            ++at;
        } else if (byte == kCarriageReturn || byte == kLineFeed) {
            EndLine(reader, byte);
            ++at;
        } else {
            at += TakeLineBytes(reader, bytes + at, size - at);
        }
    }
    return at;
}

HostFileResult ReadLines(DriveBackend& drive, DriveFile& file, TextLineReader& reader,
                         FileAsRead& as_read) {
    // Not cleared first: each read fills what is used of it.
    std::array<std::uint8_t, kReadChunk> buffer;
    ByteDigest digest;
    while (!reader.ended) {
        std::size_t count = 0;
        const HostFileResult result = drive.ReadFile(file, buffer.data(), kReadChunk, count);
        if (Failed(result)) {
            return result;
        }
        if (count == 0) {
            as_read.to_end = true;
            break;
        }
        const std::size_t taken = TakeTextBytes(reader, buffer.data(), count);
        AddToDigest(digest, buffer.data(), taken);
        as_read.length += taken;
        if (!reader.ended && MetTheEnd(file, kReadChunk, count, as_read.length)) {
            as_read.to_end = true;
            break;
        }
    }
    as_read.digest = DigestValue(digest);
    EndText(reader);
    return {};
}

// Finds, opens, reads with read and closes the file; the first failure is the result.
template <typename Read>
IoFailure ReadDosFile(const DosView& view, FileService service, std::string_view path,
                      const DosLocation* located, HostOpenMode mode, FileAsRead& as_read,
                      Read read) {
    const DosLocation location =
        located != nullptr ? *located : LocateDosPath(view, path, DosEntryKind::kFile);
    HostFileResult result = CheckForReading(location);
    if (Failed(result)) {
        return FailureOf(service, result, PlacedOf(view, path, location));
    }
    DriveBackend& drive = *location.drive->backend;
    DriveFile file;
    result = drive.OpenFile(location.place, mode, file);
    if (!Failed(result)) {
        as_read.stamp = file.stamp;
        as_read.place = location.place;
        result = read(drive, file);
        as_read.moved_while_read = !Failed(result) && drive.StampNow(file) != file.stamp;
    }
    const HostFileResult closed = drive.CloseFile(file);
    const HostFileResult& first = Failed(result) ? result : closed;
    if (!Failed(first)) {
        return {};  // the file is placed for a failure's message only
    }
    return FailureOf(service, first, PlacedOf(view, path, location));
}

}  // namespace

ByteImageRead ReadByteImage(const DosView& view, std::string_view path, std::size_t capacity,
                            const DosLocation* located) {
    ByteImageRead read;
    const HostOpenMode mode = view.reads_only ? HostOpenMode::kReadOnly : HostOpenMode::kReadWrite;
    read.failure = ReadDosFile(view, FileService::kReadByteImage, path, located, mode, read.as_read,
                               [&](DriveBackend& drive, DriveFile& file) {
                                   return ReadUpTo(drive, file, capacity, read.bytes);
                               });
    if (Failed(read.failure)) {
        read.bytes.clear();
        return read;
    }
    read.as_read.length = read.bytes.size();
    read.as_read.digest = DigestOf(read.bytes);
    read.as_read.to_end = read.bytes.size() < capacity;
    return read;
}

FileToWrite ByteImageFile(std::string_view path, std::vector<std::uint8_t> bytes) {
    FileToWrite file;
    file.path = path;
    file.bytes = std::move(bytes);
    return file;
}

FileToWrite BorrowedByteImageFile(std::string_view path, const std::vector<std::uint8_t>& bytes) {
    FileToWrite file;
    file.path = path;
    file.borrowed_bytes = &bytes;
    return file;
}

const std::vector<std::uint8_t>& BytesToWrite(const FileToWrite& file) {
    return file.borrowed_bytes != nullptr ? *file.borrowed_bytes : file.bytes;
}

IoFailure WriteByteImage(DosView& view, std::string_view path,
                         const std::vector<std::uint8_t>& bytes) {
    return WriteFilesTogether(view, {ByteImageFile(path, bytes)}).failure;
}

TextLinesRead ReadTextLines(const DosView& view, std::string_view path, int count,
                            std::size_t capacity, const DosLocation* located) {
    TextLineReader reader;
    reader.count = count > 0 ? static_cast<std::size_t>(count) : 0;
    reader.capacity = capacity;
    reader.lines.reserve(reader.count);
    TextLinesRead read;
    read.failure =
        ReadDosFile(view, FileService::kReadTextLines, path, located, HostOpenMode::kReadOnly,
                    read.as_read, [&](DriveBackend& drive, DriveFile& file) {
                        return ReadLines(drive, file, reader, read.as_read);
                    });
    read.lines =
        Failed(read.failure) ? std::vector<std::string>(reader.count) : std::move(reader.lines);
    return read;
}

FileToWrite TextLinesFile(std::string_view path, const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back(kCarriageReturn);
        bytes.push_back(kLineFeed);
    }
    FileToWrite file = ByteImageFile(path, std::move(bytes));
    file.service = FileService::kWriteTextLines;
    return file;
}

IoFailure WriteTextLines(DosView& view, std::string_view path,
                         const std::vector<std::string>& lines) {
    return WriteFilesTogether(view, {TextLinesFile(path, lines)}).failure;
}

// Only the same stamp is the file read: one written since, even with the same bytes
// again, or one that was being written while it was read, is taken for another.
bool StillAsRead(const HostEntryStatus& now, const FileAsRead& as_read) {
    return now.kind == HostEntryKind::kFile && now.stamp == as_read.stamp &&
           !as_read.moved_while_read;
}

bool ReadFileStart(DriveBackend& drive, std::string_view place, std::uint64_t most,
                   std::vector<std::uint8_t>& bytes) {
    DriveFile file;
    HostFileResult result = drive.OpenFile(place, HostOpenMode::kReadOnly, file);
    if (!Failed(result)) {
        result = ReadUpTo(drive, file, static_cast<std::size_t>(most), bytes);
    }
    drive.CloseFile(file);
    return !Failed(result);
}

bool HoldsWhatWasRead(DriveBackend& drive, std::string_view place, const FileAsRead& as_read) {
    std::vector<std::uint8_t> again;
    return ReadFileStart(drive, place, as_read.length + (as_read.to_end ? 1 : 0), again) &&
           StartsAsDigested(again, as_read.length, as_read.digest, as_read.to_end);
}
