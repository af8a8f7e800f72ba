#pragma once

#include <string>
#include <utility>
#include <vector>

// What the command line and the environment say about the DOS view and the run.
struct HostOptions {
    std::vector<std::pair<char, std::string>> drives;  // upper-case letter, host folder
    std::string path_variable;                         // the DOS PATH
    std::string screen_dump_file;                      // empty: no dump
    bool show_help = false;
    bool show_version = false;
    std::string usage_error;  // non-empty: the options are wrong, and why
};

inline constexpr int kUsageErrorStatus = 64;

// drives_variable and path_variable are KELCONF_DRIVES and KELCONF_PATH, null when unset;
// home is HOME, for folders written as ~/...
HostOptions ParseHostOptions(const std::vector<std::string>& arguments, const char* drives_variable,
                             const char* path_variable, const char* home);

std::string UsageText();
