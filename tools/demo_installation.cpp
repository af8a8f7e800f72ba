#include "demo_installation.h"

#include <fstream>
#include <stdexcept>

namespace {

// The places of KEL's files that the demo writes.
constexpr std::size_t kDisplayOptionsPosition = 144;  // in the launcher, after the path slot
constexpr std::size_t kColourTablePosition = 3;
constexpr std::size_t kLastIndexPosition = 11;
constexpr std::size_t kExtensionTablePosition = 12;  // four bytes per extension
constexpr std::size_t kDirectorySlotOffset = 80;     // in the settings block
constexpr std::size_t kSlotSize = 80;                // of the editor and the directory
constexpr std::size_t kConfigMarkerOffset = 168;     // in the settings block

// Filler that never spells a marker: the bytes cycle through values below 'A'.
void FillPattern(std::vector<std::uint8_t>& bytes, std::uint8_t seed) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((seed + i * 7) % 0x40);
    }
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
    if (at + text.size() > bytes.size()) {
        throw std::length_error("demo text does not fit");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// A text of the main image's slots and its NUL; a shorter text is followed by NULs to
// the end of the slot.
std::string SlotText(const std::string& text) {
    std::string slot = text + std::string(1, '\0');
    if (slot.size() < kSlotSize) {
        slot.resize(kSlotSize, '\0');
    }
    return slot;
}

void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<std::uint8_t> MakeDemoLauncher(const DemoOptions& options) {
    std::vector<std::uint8_t> bytes(options.launcher_length);
    FillPattern(bytes, 3);
    PutText(bytes, 0, "\xE9\x9D\x01KEL launcher");
    std::string slot = options.data_directory + "MAIN.KEL";
    slot.push_back('\0');
    slot.resize(kDisplayOptionsPosition - kDemoPathSlotPosition, '\0');  // the path slot's room
    PutText(bytes, kDemoPathSlotPosition, slot);
    bytes.at(kDisplayOptionsPosition) = options.display_options;
    return bytes;
}

std::vector<std::uint8_t> MakeDemoMainImage(const DemoOptions& options) {
    std::vector<std::uint8_t> bytes(options.main_image_length);
    FillPattern(bytes, 11);
    const std::uint8_t colours[] = {0x1E, 0x70, 0x30, 0x0F, 0x1F, 0x4F, 0x2F, 0x74};
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        bytes.at(kColourTablePosition + i) = colours[i];
    }
    bytes.at(kLastIndexPosition) = static_cast<std::uint8_t>(options.extensions.size() - 1);
    for (std::size_t i = 0; i < options.extensions.size(); ++i) {
        std::string slot = options.extensions[i];
        slot.resize(3, ' ');
        PutText(bytes, kExtensionTablePosition + 4 * i, slot + " ");
    }
    const auto block = static_cast<std::size_t>(options.settings_block);
    // kelconf clears each slot after its text when it stores one.
    PutText(bytes, block, SlotText(options.editor));
    PutText(bytes, block + kDirectorySlotOffset, SlotText(options.data_directory));
    PutText(bytes, block + kConfigMarkerOffset, "config");
    return bytes;
}

std::string MakeDemoCommandFile(const DemoOptions& options) {
    std::string text;
    if (!options.command_lines.empty()) {
        for (const std::string& line : options.command_lines) {
            text += line + "\r\n";
        }
        return text;
    }
    for (std::size_t i = 0; i < options.extensions.size(); ++i) {
        text += "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\n";
        if (i == 0) {
            text += "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT\r\n\r\n";
        } else {
            text += "C:\\TOOLS\\PACK.EXE a \x9D \x9F\r\n";
            text += "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F\r\n";
        }
    }
    return text;
}

void WriteDemoInstallation(const std::filesystem::path& folder, const DemoOptions& options) {
    std::filesystem::create_directories(folder);
    WriteHostFile(folder / "KEL.COM", AsText(MakeDemoLauncher(options)));
    WriteHostFile(folder / "MAIN.KEL", AsText(MakeDemoMainImage(options)));
    WriteHostFile(folder / "KEL.CFG", MakeDemoCommandFile(options));
}

void WriteDemoTools(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::string program = "\xCD\x20";  // returns to DOS at once
    for (const char* name : {"UNPACK.EXE", "PACK.EXE", "Q.COM"}) {
        WriteHostFile(folder / name, program);
    }
}
