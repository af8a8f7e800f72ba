#include "install/archiver_entries.h"

#include <algorithm>
#include <cstddef>

#include "platform/bounded_text.h"
#include "platform/dos_file_images.h"

namespace {

constexpr int kLinesPerEntry = 3;

// Entries 0 to the last index, never more than the ten that exist.
int EntryCount(int last_index) {
    return std::clamp(last_index + 1, 0, kMaximumExtensions);
}

}  // namespace

ArchiverEntriesLoad LoadArchiverEntries(const DosView& view, const std::string& path,
                                        int last_index) {
    ArchiverEntriesLoad load;
    const int entry_count = EntryCount(last_index);
    TextLinesRead read = ReadTextLines(view, path, kLinesPerEntry * entry_count, kTemplateCapacity);
    if (Failed(read.failure)) {
        load.failure = read.failure;
        return load;
    }
    read.lines.resize(static_cast<std::size_t>(kLinesPerEntry * entry_count));
    for (int i = 0; i < entry_count; ++i) {
        const auto line = read.lines.begin() + kLinesPerEntry * i;
        ArchiverEntry& entry = load.entries[static_cast<std::size_t>(i)];
        entry.extract_command = Bounded(line[0], kTemplateCapacity);
        entry.second_command = Bounded(line[1], kTemplateCapacity);
        entry.third_command = Bounded(line[2], kTemplateCapacity);
    }
    return load;
}

IoFailure SaveArchiverEntries(DosView& view, const std::string& path,
                              const ArchiverEntries& entries, int last_index) {
    std::vector<std::string> lines;
    for (int i = 0; i < EntryCount(last_index); ++i) {
        const ArchiverEntry& entry = entries[static_cast<std::size_t>(i)];
        lines.push_back(entry.extract_command);
        lines.push_back(entry.second_command);
        lines.push_back(entry.third_command);
    }
    return WriteTextLines(view, path, lines);
}
