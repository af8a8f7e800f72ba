#pragma once

#include <string>
#include <vector>

enum class ShowMode { kNone, kText, kJson };

// The command line taken apart, before any file or folder is looked at.
struct CommandLineChoices {
    std::vector<std::string> drive_mappings;  // the --drive values, in order
    bool path_given = false;
    std::string path;                              // --path as given, UTF-8
    std::vector<std::string> configuration_files;  // --dosbox-conf, in order
    std::string screen_dump_file;
    ShowMode show = ShowMode::kNone;
    bool quiet = false;
    bool show_help = false;
    bool show_version = false;
    std::string usage_error;  // the first thing wrong; the options before it still count
};

CommandLineChoices ParseCommandLineChoices(const std::vector<std::string>& arguments);
