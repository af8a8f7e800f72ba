// KEL.CFG as found on the disk: the first byte gives the last index of the extension
// table (-1 to 9), the rest is the file. Loaded, saved and loaded again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_drive.h"
#include "install/archiver_entries.h"
#include "platform/bounded_text.h"
#include "support/installation_saves.h"

namespace {

constexpr std::string_view kCommandFilePath = "C:\\KEL\\KEL.CFG";
constexpr std::string_view kSavedPath = "C:\\KEL\\SAVED.CFG";
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfText = 26;

int EntryCount(int last_index) {
    return last_index < 0 ? 0 : last_index + 1;
}

// The lines of a command file, told apart afresh: 13 ends a line and a 10 right
// after it belongs to that end, a 10 alone ends one too, 26 ends the text, and
// every line is cut to the capacity of a template.
std::vector<std::string> ExpectedLines(const std::vector<std::uint8_t>& file, std::size_t count) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < file.size() && file[i] != kEndOfText; ++i) {
        const std::uint8_t byte = file[i];
        if (byte == kLineFeed && i > 0 && file[i - 1] == kReturn) {
            continue;
        }
        if (byte == kReturn || byte == kLineFeed) {
            lines.emplace_back();
        } else if (lines.back().size() < kTemplateCapacity) {
            lines.back() += static_cast<char>(byte);
        }
    }
    lines.resize(count);
    return lines;
}

std::vector<std::string> EntryLines(const ArchiverEntries& entries, int entry_count) {
    std::vector<std::string> lines;
    for (int i = 0; i < entry_count; ++i) {
        const ArchiverEntry& entry = entries[static_cast<std::size_t>(i)];
        lines.push_back(entry.extract_command);
        lines.push_back(entry.second_command);
        lines.push_back(entry.third_command);
    }
    return lines;
}

bool SameEntries(const ArchiverEntries& a, const ArchiverEntries& b) {
    return EntryLines(a, kMaximumExtensions) == EntryLines(b, kMaximumExtensions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DosView view = FuzzDriveView("\\KEL");
    if (size == 0) {
        return 0;
    }
    const int last_index = data[0] % (kMaximumExtensions + 1) - 1;
    const int entry_count = EntryCount(last_index);
    const std::vector<std::uint8_t> file = InputBytes(data + 1, size - 1);
    FuzzDrive().WriteFile(kCommandFilePath, file);

    ArchiverEntries entries{};
    Require(!Failed(
        LoadArchiverEntries(view, std::string(kCommandFilePath), last_index, entries).failure));
    const std::vector<std::string> lines = EntryLines(entries, kMaximumExtensions);
    Require(EntryLines(entries, entry_count) ==
            ExpectedLines(file, static_cast<std::size_t>(3 * entry_count)));
    for (std::size_t i = static_cast<std::size_t>(3 * entry_count); i < lines.size(); ++i) {
        Require(lines[i].empty());
    }

    // Saved, the entries are exactly their lines, each ended by 13 10, and they load
    // back as they were: no template can hold 13, 10 or 26.
    Require(!Failed(SaveArchiverEntries(view, std::string(kSavedPath), entries, last_index)));
    std::vector<std::uint8_t> expected;
    for (const std::string& line : EntryLines(entries, entry_count)) {
        expected.insert(expected.end(), line.begin(), line.end());
        expected.push_back(kReturn);
        expected.push_back(kLineFeed);
    }
    Require(FuzzDrive().ReadFile(kSavedPath) == expected);
    ArchiverEntries reloaded{};
    Require(
        !Failed(LoadArchiverEntries(view, std::string(kSavedPath), last_index, reloaded).failure));
    Require(SameEntries(reloaded, entries));
    return 0;
}
