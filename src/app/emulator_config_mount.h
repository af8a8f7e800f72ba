#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/emulator_config_shell.h"

// MOUNT and the commands written as it is (IMGMOUNT): arguments split at blanks, '"'
// turning quoting on and off without escapes, switches matched without regard to case
// and taken out with their values wherever they stand.
struct MountArguments {
    std::vector<std::string> places;    // the drive, then the host folders or files
    std::string type;                   // -t, in lower case; empty when not given
    bool unmount = false;               // -u
    bool read_only = false;             // -ro
    bool relative_to_file = false;      // -pr: a relative folder is the configuration file's
    std::vector<std::string> switches;  // every other switch, in lower case, with its value
};

MountArguments ParseMountArguments(std::string_view rest,
                                   std::initializer_list<std::string_view> switches_with_value);

// "c" or "c:"; 0 when it is no drive.
char DriveLetterOf(std::string_view text);

// The host folder of a written one: ~ and ~user expanded, a relative one from the
// emulator's folder, or with -pr the configuration file's; said once per file.
std::string HostFolderOf(ConfigRun& run, const ShellLine& line, const MountArguments& mount,
                         const std::string& written);

void RunMount(ConfigRun& run, const ShellLine& line, std::string_view rest);
void RunImageMount(ConfigRun& run, const ShellLine& line, std::string_view rest);

// The drives/L folders of the emulator's folder, each mounted as drive L with the settings
// of drives/L.conf beside it, before the autoexec runs.
void MountAutomountFolders(ConfigRun& run);
