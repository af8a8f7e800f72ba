/*
 * Converts archiver entries between memory and a text file in which each extension takes three
 * lines, matched by position alone. Loading and writing both take the number of entries from the
 * extension table's last index, so that index must belong to the same installation as the file.
 */
#include "install/archiver_entries.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/bounded_text.h"
#include "platform/dos/dos_file_images.h"

namespace {

constexpr int kLinesPerEntry = 3;

// Entries 0 to the last index, never more than the ten that exist.
int EntryCount(int last_index) {
    // A last index of -1 gives no entries, and one of 12 gives ten, so the array is not overrun.
    return std::clamp(last_index + 1, 0, kMaximumExtensions);
}

}  // namespace

ArchiverEntry BoundedArchiverEntry(const ArchiverEntry& entry) {
    return {Bounded(entry.extract_command, kTemplateCapacity),
            Bounded(entry.second_command, kTemplateCapacity),
            Bounded(entry.third_command, kTemplateCapacity)};
}

LoadResult LoadArchiverEntries(const DosView& view, const std::string& path, int last_index,
                               ArchiverEntries& entries, const DosLocation* located) {
    const int entry_count = EntryCount(last_index);
    TextLinesRead read =
        ReadTextLines(view, path, kLinesPerEntry * entry_count, kTemplateCapacity, located);
    // Leaving before the loop keeps the caller's entries as they were when the read fails.
    if (Failed(read.failure)) {
        return FailedLoad(read.failure);
    }
    // The lines are cut to a command template's capacity as they are read.
    for (int i = 0; i < kMaximumExtensions; ++i) {
        ArchiverEntry& entry = entries[static_cast<std::size_t>(i)];
        if (i < entry_count) {
            const auto line = read.lines.begin() + kLinesPerEntry * i;
            entry.extract_command = std::move(line[0]);
            entry.second_command = std::move(line[1]);
            entry.third_command = std::move(line[2]);
        } else {
            entry.extract_command.clear();
            entry.second_command.clear();
            entry.third_command.clear();
        }
    }
    return {{}, {}, read.as_read};
}

FileToWrite ArchiverEntriesFile(const std::string& path, const ArchiverEntries& entries,
                                int last_index) {
    std::vector<std::string> lines;
    for (int i = 0; i < EntryCount(last_index); ++i) {
        const ArchiverEntry& entry = entries[static_cast<std::size_t>(i)];
        lines.push_back(entry.extract_command);
        lines.push_back(entry.second_command);
        // An empty third command still takes its line; without it the later entries would be read
        // back shifted.
        lines.push_back(entry.third_command);
    }
    return TextLinesFile(path, lines);
}
