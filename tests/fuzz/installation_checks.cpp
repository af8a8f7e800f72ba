/*
 * Sets up the demo installation on the fuzz drive and compares byte images with text or with each
 * other. The view finds the installation through its path variable, as its current directory is
 * elsewhere. The comparisons only read their arguments.
 */
#include "installation_checks.h"

#include <algorithm>

#include "demo_installation.h"
#include "fuzz_drive.h"

namespace {

// Text holds chars, images hold bytes: compared as the same unsigned values.
bool SameByte(std::uint8_t byte, char character) {
    return byte == static_cast<unsigned char>(character);
}

}  // namespace

DosView InstallationView() {
    DosView view = FuzzDriveView("\\WORK");
    view.path_variable = "C:\\KEL";
    WriteDemoInstallation(FuzzDrive().Host("C:\\KEL"), DemoOptions{});
    return view;
}

bool HoldsText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
    // Subtracting after the first test avoids wrapping: with 10 bytes, at 8 and a text of 3, 3 is
    // more than 2, so the answer is false.
    return at <= bytes.size() && text.size() <= bytes.size() - at &&
           std::equal(bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(at + text.size()), text.begin(), SameByte);
}

std::size_t FindText(const std::vector<std::uint8_t>& bytes, std::string_view text,
                     std::size_t limit) {
    // The whole text must lie before the limit; a match that crosses it is not found.
    const auto end = bytes.begin() + static_cast<long>(std::min(limit, bytes.size()));
    const auto found = std::search(bytes.begin(), end, text.begin(), text.end(), SameByte);
    return found == end ? std::string_view::npos : static_cast<std::size_t>(found - bytes.begin());
}

bool DifferOnlyWithin(const std::vector<std::uint8_t>& before,
                      const std::vector<std::uint8_t>& after, std::size_t first, std::size_t end) {
    if (before.size() != after.size()) {
        return false;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The byte at end is already outside the range and must be equal.
        if ((i < first || i >= end) && before[i] != after[i]) {
            return false;
        }
    }
    return true;
}
