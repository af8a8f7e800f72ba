// What the host file services say alike on every host, built on their host calls.
#include "platform/host/host_files.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/host/host_file_calls.h"

// A name that kelconf will not open as the file it needs, whatever the host would allow.
HostFileResult RefusedAt(HostStep step, const HostEntryStatus& entry) {
    const char* reason = kReasonNotAFile;
    if (entry.kind == HostEntryKind::kFolder) {
        reason = kReasonFolderInTheWay;
    } else if (entry.kind == HostEntryKind::kFile && entry.read_only) {
        reason = kReasonReadOnly;
    }
    return {kDosAccessDenied, step, reason};
}

HostFileResult JudgeOpenedFile(HostFile& file, const HostEntryStatus& entry, HostOpenMode mode) {
    const bool judged = mode != HostOpenMode::kReadAnyKind;
    if (judged && (entry.kind != HostEntryKind::kFile ||
                   (mode == HostOpenMode::kReadWrite && entry.read_only))) {
        CloseHostFile(file);
        return RefusedAt(HostStep::kOpen, entry);
    }
    file.status = entry;
    return {};
}

std::string HostPathText(const std::filesystem::path& path) {
    return HostNameText(path.native());
}

// Where the host names files in bytes, its names are the text as they stand.
std::filesystem::path HostPathOfText(std::string_view text) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return std::filesystem::path(text);
    } else {
        return std::u8string(text.begin(), text.end());
    }
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool IsHostFolder(HostPathChars path) {
    return StatHostEntry(path).kind == HostEntryKind::kFolder;
}

HostFileResult ReadHostFileUpTo(HostFile& file, std::size_t most,
                                std::vector<std::uint8_t>& bytes) {
    bytes.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(most, file.status.stamp.size + 1)));
    std::size_t done = 0;
    while (done < most) {
        if (done == bytes.size()) {
            bytes.resize(std::min(most, 2 * bytes.size()));
        }
        std::size_t count = 0;
        const HostFileResult read =
            ReadHostFile(file, bytes.data() + done, bytes.size() - done, count);
        if (Failed(read)) {
            bytes.resize(done);
            return read;
        }
        if (count == 0) {
            break;
        }
        done += count;
    }
    bytes.resize(done);
    return {};
}
