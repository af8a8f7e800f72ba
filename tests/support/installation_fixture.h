#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "demo_installation.h"
#include "support/temp_drive.h"

// The stream-mode transcript of the title, and of one pass of the main menu.
inline constexpr std::string_view kTitleTranscript = "\nKEL Orvane Configuration\n";
inline constexpr std::string_view kMenuTranscript =
    "\nColors\nArchiving programs\nDisplay options\nEditor\nKel directory\nSave and quit\nQuit\n\n"
    "Make your choice\n";
// The menu's last line; a notice stands just above it.
inline constexpr std::string_view kMenuPrompt = "Make your choice\n";

// Writes the demo installation into a DOS directory ("C:\KEL") of the drive.
void WriteInstallation(const TempDrive& drive, std::string_view directory,
                       const DemoOptions& options = {});

// Every file below a DOS directory, by host name, with its bytes.
using FolderBytes = std::map<std::string, std::vector<std::uint8_t>>;
FolderBytes ReadFolderBytes(const TempDrive& drive, std::string_view directory);

// A host entry below a drive's root: a folder, or a file with its bytes.
struct HostEntry {
    bool folder = false;
    std::vector<std::uint8_t> bytes;
    bool operator==(const HostEntry&) const = default;
};
// A file shows as its size and a hash of its bytes: enough to tell which of two trees
// differ, without pages of bytes.
void PrintTo(const HostEntry& entry, std::ostream* out);

// Every entry below the roots of the drives named by letters, by drive letter and host
// names ("D:\NEW\KEL.COM"), hidden temporary files included.
using HostTree = std::map<std::string, HostEntry>;
HostTree ReadHostTree(const TempDrive& drive, std::string_view letters);

// The text of a file's bytes from offset, up to (not including) the first NUL.
std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);
