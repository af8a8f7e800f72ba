#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"
#include "platform/host/host_files.h"

// What tests ask of the host files beyond what the program asks of them.

// True when the two DOS paths name one existing file (two drives on one folder, a name
// that differs in case).
bool IsSameHostFile(const DosView& view, std::string_view path_a, std::string_view path_b);

// One file staged and committed: the file at path (or the file a symbolic link there
// names) holds exactly these bytes, or stays as it was. A read-only file is refused.
HostFileResult ReplaceHostFile(const std::filesystem::path& path,
                               const std::vector<std::uint8_t>& bytes);
