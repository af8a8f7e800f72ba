#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Where the demo puts its path slot in the launcher and, unless told otherwise, its
// settings block in the main image.
inline constexpr int kDemoPathSlotPosition = 32;
inline constexpr int kDemoSettingsBlock = 1000;

// A small KEL installation made byte by byte: the launcher with its path slot and
// display-options byte, the main image with its colour table, extension table and
// settings block, and the archiver command file.
struct DemoOptions {
    std::string data_directory = "C:\\KEL\\";  // written into the path and directory slots
    std::uint8_t display_options = 0x25;
    std::vector<std::string> extensions = {"ZIP", "ARJ"};
    std::string editor = "C:\\TOOLS\\Q.COM ";
    std::size_t launcher_length = 327;
    std::size_t main_image_length = 2400;
    int settings_block = kDemoSettingsBlock;  // the config marker stands 168 bytes after it
    // When not empty, KEL.CFG holds exactly these lines, each ended by CR LF, in place
    // of the demo commands.
    std::vector<std::string> command_lines{};
};

std::vector<std::uint8_t> MakeDemoLauncher(const DemoOptions& options);
std::vector<std::uint8_t> MakeDemoMainImage(const DemoOptions& options);
// Three CR LF lines per extension; the first is in file-list mode, the others are not.
// The command lines of the options replace them when given.
std::string MakeDemoCommandFile(const DemoOptions& options);

// Writes KEL.COM, MAIN.KEL and KEL.CFG into the host folder.
void WriteDemoInstallation(const std::filesystem::path& folder, const DemoOptions& options);
// Writes the programs that the demo commands name: UNPACK.EXE, PACK.EXE and Q.COM.
void WriteDemoTools(const std::filesystem::path& folder);
