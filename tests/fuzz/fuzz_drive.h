#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"
#include "support/temp_drive.h"

// Drive C on a private host folder, made once per process and removed when the
// process exits.
TempDrive& FuzzDrive();

// A view of the fuzz drive at a current directory ("\\WORK") that is made if missing.
DosView FuzzDriveView(std::string_view current_directory);

// Ends the process at once, so that the fuzzer reports the input, when an invariant
// of the program does not hold.
void Require(bool holds);

inline std::vector<std::uint8_t> InputBytes(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(data, data + size);
}
