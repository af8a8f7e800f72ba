#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos_view.h"

inline constexpr int kTemplateCapacity = 127;
inline constexpr int kArchiverEntryCount = 10;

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

using ArchiverEntries = std::array<ArchiverEntry, kArchiverEntryCount>;

struct ArchiverEntriesLoad {
    ArchiverEntries entries;
    IoFailure failure;
};
// Three lines per extension 0 to last_index; missing lines give empty commands.
ArchiverEntriesLoad LoadArchiverEntries(const DosView& view, const std::string& path,
                                        int last_index);
IoFailure SaveArchiverEntries(DosView& view, const std::string& path,
                              const ArchiverEntries& entries, int last_index);
