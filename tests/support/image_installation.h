#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/fat_tools.h"

// The demo installation inside disk images made by mkfs.fat and sfdisk, put in and taken
// out with mtools, for the whole-program tests of image drives.

enum class DemoImage { kFloppy, kFat16Mbr, kFat32Logical, kFixedVhd };
const char* DemoImageName(DemoImage kind);
TestImage MakeDemoImage(DemoImage kind, const std::filesystem::path& folder);

// The three files, in the order KEL.COM, MAIN.KEL, KEL.CFG.
inline constexpr std::array<const char*, 3> kInstallationNames = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};
using InstallationBytes = std::array<std::vector<std::uint8_t>, 3>;

// The demo installation, and the demo tools in \TOOLS, in a folder of the image
// ("\KEL"); names holds the names the files are put in under, so that names in another
// case carry long-name entries.
InstallationBytes DemoInstallationBytes();
void PutInstallation(const TestImage& image, std::string_view folder,
                     const std::array<const char*, 3>& names = kInstallationNames);
InstallationBytes TakeInstallation(const TestImage& image, std::string_view folder);
// The installation as a folder drive holds it after the same run.
InstallationBytes ReadInstallation(const std::filesystem::path& folder);

// The journal that lies beside an image while a change is under way.
std::filesystem::path JournalOf(const TestImage& image);

// Runs the program in stream mode in the folder, with --drive C=IMAGE and the given
// further arguments.
std::vector<std::string> ImageDriveArguments(char letter, const TestImage& image);
