#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_view.h"

// A private host folder, made once per process and removed when the process
// exits, that the fuzz targets map as drive C.
const std::filesystem::path& FuzzFolder();

// Drive C on the fuzz folder, at a current directory ("\\WORK") that is made if missing.
DosView FuzzDriveView(std::string_view current_directory);

// Writes the bytes as the host file of a full DOS path on drive C
// ("C:\KEL\KEL.COM"); the folders on the way are made.
void WriteFuzzFile(std::string_view dos_path, const std::uint8_t* data, std::size_t size);
void WriteFuzzFile(std::string_view dos_path, const std::vector<std::uint8_t>& bytes);
// The bytes of that host file; none when it cannot be read.
std::vector<std::uint8_t> ReadFuzzFile(std::string_view dos_path);

// Ends the process at once, so that the fuzzer reports the input, when an invariant
// of the program does not hold.
void Require(bool holds);

inline std::vector<std::uint8_t> InputBytes(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(data, data + size);
}
