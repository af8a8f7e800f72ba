#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/home_folder.h"
#include "platform/dos/drive_mapping.h"

// What the [autoexec] sections of a DOS emulator's configuration files leave behind,
// run as the emulator runs them: the commands that map drives, set the PATH and change
// the current directory. The state carries over from one file to the next.
struct EmulatorConfig {
    // Mapped by MOUNT lines, in the order mounted: read-only for -t cdrom or -ro, from the
    // "FILE:LINE" of the MOUNT.
    std::vector<DriveMapping> drives;
    std::map<std::string, std::string> variables{{"PATH", "Z:\\"}};  // upper-case names
    bool path_set = false;                    // a SET PATH or PATH line was read
    char current_drive = 'Z';                 // the emulator starts on its own drive Z:
    std::map<char, std::string> directories;  // of each mounted letter: "\" or "\KEL\WORK"
    std::vector<std::string> warnings;        // "FILE:LINE: text"
};

// The host around the reader: the home folders for ~ and ~user, and whether a folder exists.
struct ConfigHost {
    std::string home;                                                  // empty: ~ stays as written
    HomeOfUser home_of_user;  // empty: no such user
    std::function<bool(const std::filesystem::path&)> is_folder;
};

// Reads the text of one more configuration file. name is the file as the user knows it, for
// "FILE:LINE"; a relative folder in a MOUNT is taken from folder, the file's own folder.
void ReadEmulatorConfig(EmulatorConfig& config, std::string_view text, const std::string& name,
                        const std::filesystem::path& folder, const ConfigHost& host);

std::string ConfiguredPath(const EmulatorConfig& config);
const DriveMapping* ConfiguredDriveOf(const EmulatorConfig& config, char letter);
