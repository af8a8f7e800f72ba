#include "platform/dos_file_images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/folder_listings.h"
#include "platform/host_files.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;
constexpr std::size_t kReadChunk = 4096;
// How far a line may run past its capacity before the text is taken to end there.
constexpr std::size_t kLongLineLimit = 64 * 1024;

// The reasons of the failures that the DOS view finds before the host is asked.
constexpr const char* kReasonMissing = "it does not exist";
constexpr const char* kReasonFolderMissing = "a folder on its way does not exist";
constexpr const char* kReasonDriveMissing = "its drive is not mapped";
constexpr const char* kReasonNoDosName = "its name is no DOS name";
constexpr const char* kReasonReadOnlyDrive = "its drive is read-only";

// The host file that a DOS path stands for, found before the file service starts.
struct DosFileTarget {
    std::string dos_path;  // in full
    std::filesystem::path host;
};

// A host path only where the folder exists: one that stops midway would mislead.
DosFileTarget TargetOf(const DosView& view, std::string_view path, const HostLocation& location) {
    const bool placed =
        location.lookup == DosLookup::kFound || location.lookup == DosLookup::kMissing;
    return {ExpandPath(view, path), placed ? location.host : std::filesystem::path()};
}

IoFailure FailureOf(FileService service, const HostFileResult& result,
                    const DosFileTarget& target) {
    if (!Failed(result)) {
        return {};
    }
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(service),
                  static_cast<unsigned>(result.step));
    return {.error_number = result.error_number,
            .location = location,
            .service = service,
            .step = result.step,
            .dos_path = target.dos_path,
            .host_path = target.host.string(),
            .reason = result.reason};
}

HostFileResult LookupFailure(DosLookup lookup) {
    switch (lookup) {
        case DosLookup::kMissing:
            return {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
        case DosLookup::kInvalidName:
            return {kDosFileNotFound, HostStep::kOpen, kReasonNoDosName};
        case DosLookup::kFolderMissing:
            return {kDosPathNotFound, HostStep::kOpen, kReasonFolderMissing};
        default:
            return {kDosPathNotFound, HostStep::kOpen, kReasonDriveMissing};
    }
}

HostFileResult CheckForReading(const HostLocation& location) {
    if (location.lookup != DosLookup::kFound) {
        return LookupFailure(location.lookup);
    }
    const HostEntryStatus entry = StatHostEntry(location.host);
    switch (entry.kind) {
        case HostEntryKind::kFile:
            return {};
        case HostEntryKind::kMissing:
            return {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
        case HostEntryKind::kFolder:
            return {kDosAccessDenied, HostStep::kOpen, kReasonFolderInTheWay};
        default:
            return {kDosAccessDenied, HostStep::kOpen, kReasonNotAFile};
    }
}

// An existing file is replaced under its host name; a new one gets the DOS name.
IoFailure WriteDosFile(DosView& view, FileService service, std::string_view path,
                       const std::vector<std::uint8_t>& bytes) {
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    const DosFileTarget target = TargetOf(view, path, location);
    if (IsOnReadOnlyDrive(view, path)) {
        return FailureOf(service, {kDosAccessDenied, HostStep::kOpen, kReasonReadOnlyDrive},
                         target);
    }
    if (location.lookup != DosLookup::kFound && location.lookup != DosLookup::kMissing) {
        HostFileResult result = LookupFailure(location.lookup);
        result.error_number = kDosPathNotFound;
        return FailureOf(service, result, target);
    }
    ForgetFolderListings(view);
    return FailureOf(service, ReplaceHostFile(location.host, bytes), target);
}

// The buffer holds the length that the file had when opened and one byte more, which
// shows its end without a second buffer; it grows only for a file that grew since,
// and never beyond capacity.
HostFileResult ReadUpTo(HostFile& file, std::size_t capacity, std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, file.size + 1)));
    std::size_t total = 0;
    while (total < capacity) {
        if (total == bytes.size()) {
            bytes.resize(std::min(capacity, 2 * bytes.size()));
        }
        std::size_t count = 0;
        const HostFileResult result =
            ReadHostFile(file, bytes.data() + total, bytes.size() - total, count);
        if (Failed(result)) {
            return result;
        }
        if (count == 0) {
            break;
        }
        total += count;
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
        reader.lines.push_back(reader.line);
    }
    reader.ended = true;
    reader.lines.resize(reader.count);
}

void EndLine(TextLineReader& reader, std::uint8_t byte) {
    reader.lines.push_back(reader.line);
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

void TakeTextBytes(TextLineReader& reader, const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size && !reader.ended) {
        const std::uint8_t byte = bytes[at];
        const bool after_return = reader.after_return;
        reader.after_return = false;
        if (after_return && byte == kLineFeed) {
            ++at;
        } else if (byte == kEndOfText) {
            EndText(reader);
        } else if (byte == kCarriageReturn || byte == kLineFeed) {
            EndLine(reader, byte);
            ++at;
        } else {
            at += TakeLineBytes(reader, bytes + at, size - at);
        }
    }
}

HostFileResult ReadLines(HostFile& file, TextLineReader& reader) {
    std::vector<std::uint8_t> buffer(kReadChunk);
    while (!reader.ended) {
        std::size_t count = 0;
        const HostFileResult result = ReadHostFile(file, buffer.data(), buffer.size(), count);
        if (Failed(result)) {
            return result;
        }
        if (count == 0) {
            break;
        }
        TakeTextBytes(reader, buffer.data(), count);
    }
    EndText(reader);
    return {};
}

// Finds, opens, reads with read and closes the file; the first failure is the result.
template <typename Read>
IoFailure ReadDosFile(const DosView& view, FileService service, std::string_view path,
                      HostOpenMode mode, Read read) {
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    HostFile file;
    HostFileResult result = CheckForReading(location);
    if (!Failed(result)) {
        result = OpenHostFile(file, location.host, mode);
    }
    if (!Failed(result)) {
        result = read(file);
    }
    const HostFileResult closed = CloseHostFile(file);
    return FailureOf(service, Failed(result) ? result : closed, TargetOf(view, path, location));
}

}  // namespace

ByteImageRead ReadByteImage(const DosView& view, std::string_view path, std::size_t capacity) {
    ByteImageRead read;
    const HostOpenMode mode = view.reads_only ? HostOpenMode::kReadOnly : HostOpenMode::kReadWrite;
    read.failure = ReadDosFile(view, FileService::kReadByteImage, path, mode,
                               [&](HostFile& file) { return ReadUpTo(file, capacity, read.bytes); });
    if (Failed(read.failure)) {
        read.bytes.clear();
    }
    return read;
}

IoFailure WriteByteImage(DosView& view, std::string_view path,
                         const std::vector<std::uint8_t>& bytes) {
    return WriteDosFile(view, FileService::kWriteByteImage, path, bytes);
}

TextLinesRead ReadTextLines(const DosView& view, std::string_view path, int count,
                            std::size_t capacity) {
    TextLineReader reader;
    reader.count = count > 0 ? static_cast<std::size_t>(count) : 0;
    reader.capacity = capacity;
    TextLinesRead read;
    read.failure = ReadDosFile(view, FileService::kReadTextLines, path, HostOpenMode::kReadOnly,
                               [&](HostFile& file) { return ReadLines(file, reader); });
    read.lines = Failed(read.failure) ? std::vector<std::string>(reader.count) : reader.lines;
    return read;
}

IoFailure WriteTextLines(DosView& view, std::string_view path,
                         const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back(kCarriageReturn);
        bytes.push_back(kLineFeed);
    }
    return WriteDosFile(view, FileService::kWriteTextLines, path, bytes);
}
