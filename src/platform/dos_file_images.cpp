#include <cstdio>

#include "platform/dos_path.h"
#include "platform/dos_view.h"
#include "platform/host_files_posix.h"

namespace {

// The first group of a failure's location; the second is the HostStep that failed.
enum class FileService {
    kReadByteImage = 1,
    kWriteByteImage = 2,
    kReadTextLines = 3,
    kWriteTextLines = 4,
};

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;
constexpr std::size_t kReadChunk = 4096;

bool Done(const HostFileResult& result) {
    return result.error_number == kDosNone;
}

IoFailure FailureOf(FileService service, const HostFileResult& result) {
    if (Done(result)) {
        return {};
    }
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(service),
                  static_cast<unsigned>(result.step));
    return {result.error_number, location};
}

HostFileResult LocateForReading(const DosView& view, std::string_view path,
                                std::filesystem::path& host) {
    const HostLocation location = LocateDosPath(view, path);
    switch (location.lookup) {
        case DosLookup::kFound:
            break;
        case DosLookup::kMissing:
        case DosLookup::kInvalidName:
            return {kDosFileNotFound, HostStep::kOpen};
        default:
            return {kDosPathNotFound, HostStep::kOpen};
    }
    const HostEntryKind kind = StatHostEntry(location.host).kind;
    if (kind == HostEntryKind::kMissing) {
        return {kDosFileNotFound, HostStep::kOpen};
    }
    if (kind != HostEntryKind::kFile) {
        return {kDosAccessDenied, HostStep::kOpen};
    }
    host = location.host;
    return {};
}

// An existing file is replaced under its host name; a new one gets the DOS name.
HostFileResult WriteDosFile(const DosView& view, std::string_view path,
                            const std::vector<std::uint8_t>& bytes) {
    if (IsOnReadOnlyDrive(view, path)) {
        return {kDosAccessDenied, HostStep::kOpen};
    }
    const HostLocation location = LocateDosPath(view, path);
    if (location.lookup != DosLookup::kFound && location.lookup != DosLookup::kMissing) {
        return {kDosPathNotFound, HostStep::kOpen};
    }
    return ReplaceHostFile(location.host, bytes);
}

HostFileResult ReadUpTo(HostFile& file, std::size_t capacity, std::vector<std::uint8_t>& bytes) {
    bytes.resize(capacity);
    std::size_t total = 0;
    while (total < capacity) {
        std::size_t count = 0;
        const HostFileResult result =
            ReadHostFile(file, bytes.data() + total, capacity - total, count);
        if (!Done(result)) {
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

void TakeTextByte(TextLineReader& reader, std::uint8_t byte) {
    const bool after_return = reader.after_return;
    reader.after_return = false;
    if (after_return && byte == kLineFeed) {
        return;
    }
    if (byte == kEndOfText) {
        EndText(reader);
    } else if (byte == kCarriageReturn || byte == kLineFeed) {
        reader.lines.push_back(reader.line);
        reader.line.clear();
        reader.after_return = byte == kCarriageReturn;
        reader.ended = reader.lines.size() >= reader.count;
    } else if (reader.line.size() < reader.capacity) {
        reader.line += static_cast<char>(byte);
    }
}

HostFileResult ReadLines(HostFile& file, TextLineReader& reader) {
    std::uint8_t buffer[kReadChunk];
    while (!reader.ended) {
        std::size_t count = 0;
        const HostFileResult result = ReadHostFile(file, buffer, sizeof buffer, count);
        if (!Done(result)) {
            return result;
        }
        if (count == 0) {
            break;
        }
        for (std::size_t i = 0; i < count && !reader.ended; ++i) {
            TakeTextByte(reader, buffer[i]);
        }
    }
    EndText(reader);
    return {};
}

// Finds, opens, reads with read and closes the file; the first failure is the result.
template <typename Read>
HostFileResult ReadDosFile(const DosView& view, std::string_view path, HostOpenMode mode,
                           Read read) {
    std::filesystem::path host;
    HostFile file;
    HostFileResult result = LocateForReading(view, path, host);
    if (Done(result)) {
        result = OpenHostFile(file, host, mode);
    }
    if (Done(result)) {
        result = read(file);
    }
    const HostFileResult closed = CloseHostFile(file);
    return Done(result) ? closed : result;
}

}  // namespace

ByteImageRead ReadByteImage(const DosView& view, std::string_view path, std::size_t capacity) {
    ByteImageRead read;
    const HostFileResult result =
        ReadDosFile(view, path, HostOpenMode::kReadWrite,
                    [&](HostFile& file) { return ReadUpTo(file, capacity, read.bytes); });
    read.failure = FailureOf(FileService::kReadByteImage, result);
    if (Failed(read.failure)) {
        read.bytes.clear();
    }
    return read;
}

IoFailure WriteByteImage(DosView& view, std::string_view path,
                         const std::vector<std::uint8_t>& bytes) {
    return FailureOf(FileService::kWriteByteImage, WriteDosFile(view, path, bytes));
}

TextLinesRead ReadTextLines(const DosView& view, std::string_view path, int count, int capacity) {
    TextLineReader reader;
    reader.count = count > 0 ? static_cast<std::size_t>(count) : 0;
    reader.capacity = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    const HostFileResult result =
        ReadDosFile(view, path, HostOpenMode::kReadOnly,
                    [&](HostFile& file) { return ReadLines(file, reader); });
    TextLinesRead read;
    read.failure = FailureOf(FileService::kReadTextLines, result);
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
    return FailureOf(FileService::kWriteTextLines, WriteDosFile(view, path, bytes));
}
