#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "install/extension_count.h"
#include "install/load_result.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"

// Placeholder codes inside a command template.
inline constexpr char kArchiveNameCode = static_cast<char>(0x9D);
inline constexpr char kExtractPathCode = static_cast<char>(0x9E);
inline constexpr char kAddedFileCode = static_cast<char>(0x9F);

// File-list mode when the third command is empty.
struct ArchiverEntry {
    std::string extract_command;
    std::string second_command;  // file-list command, or add-file command
    std::string third_command;   // add-directory command
    bool operator==(const ArchiverEntry&) const = default;
};

using ArchiverEntries = std::array<ArchiverEntry, kMaximumExtensions>;

// Each command cut to the capacity of a command template.
ArchiverEntry BoundedArchiverEntry(const ArchiverEntry& entry);

// Three lines per extension 0 to last_index; missing lines give empty commands, and
// so do the entries past the last index. A command file is never damaged; entries
// change only when the file is read. located: as ReadTextLines takes it.
LoadResult LoadArchiverEntries(const DosView& view, const std::string& path, int last_index,
                               ArchiverEntries& entries, const DosLocation* located = nullptr);
// Three lines for each extension 0 to last_index, as a file of a set written together.
FileToWrite ArchiverEntriesFile(const std::string& path, const ArchiverEntries& entries,
                                int last_index);
