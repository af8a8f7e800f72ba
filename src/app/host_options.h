#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/emulator_config.h"
#include "platform/dos/drive_mapping.h"
#include "platform/host/command_line.h"

// Where the DOS PATH came from, so that a note can name what to edit.
enum class PathSource { kNone, kConfiguration, kOption, kEnvironment };

struct PathOrigin {
    PathSource source = PathSource::kNone;  // kOption: --path; kEnvironment: KELCONF_PATH
    ConfigLineOrigin line;  // kConfiguration: the last line that set it ("FILE:LINE", text)
};

// "dosbox.conf:28", "--path" or "KELCONF_PATH"; empty when nothing set the PATH.
std::string PathOriginName(const PathOrigin& origin);

// What the command line, the environment and the emulator's configuration files say
// about the DOS view and the run.
struct HostOptions {
    std::vector<DriveMapping> drives;  // by letter
    std::string path_variable;         // the DOS PATH, in code page 437
    PathOrigin path_origin;
    // Where the configuration's autoexec left the drives: each drive's directory
    // ("D:\GAMES"), and the drive it made current (0: none of the drives).
    std::vector<std::string> configured_directories;
    char configured_drive = 0;
    // Each CD line of the configuration that led to a directory, in the order run, with
    // where it stands and its text: the lines that a note after a move can name.
    std::vector<DirectoryChange> directory_changes;
    std::vector<std::string> configuration_files;  // read, in order
    std::vector<std::string> warnings;             // "FILE:LINE: text", for standard error
    std::vector<std::string> notes;  // what was found or assumed, for standard error unless quiet
    RunChoices run;                  // as the command line gives them
    std::string usage_error;         // non-empty: the options are wrong, and why
    // Non-empty: a drive's disk image cannot be used now, and why; the run stops with
    // kImageRefusedStatus.
    std::string image_refusal;
};

// The environment of the run; a null variable is unset.
struct HostEnvironment {
    const char* drives_variable = nullptr;  // KELCONF_DRIVES
    const char* path_variable = nullptr;    // KELCONF_PATH
    const char* home = nullptr;             // HOME: ~ in folders, and the default places
    const char* config_home = nullptr;      // XDG_CONFIG_HOME
    std::filesystem::path working_directory;
    HostConventions conventions = HostConventions::kPosix;  // for the advice of a usage error
};

inline constexpr int kUsageErrorStatus = 64;

HostOptions ParseHostOptions(const std::vector<std::string>& arguments,
                             const HostEnvironment& environment);

// --help: the options, the places searched and the exit statuses, in the host's own forms.
std::string UsageText();
std::string UsageTextFor(HostConventions conventions);
