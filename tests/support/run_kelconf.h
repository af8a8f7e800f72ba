#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_drive.h"

struct RunResult {
    int exit_status = -1;
    std::string transcript;  // standard output
    std::string errors;      // standard error
};

struct RunOptions {
    std::string path_variable;  // given as --path when not empty
    std::vector<std::string> extra_arguments{};
    std::vector<std::string> environment{};  // NAME=value entries for the program's environment
};

// A host path as the program under test writes it: as wine names the folders of this
// host (Z:\tmp\x) when the program is a Windows build, else as it is.
std::string ProgramHostPath(const std::filesystem::path& path);

// Runs the built program in stream mode with every drive of the view mapped, in the
// host folder of the DOS directory working_directory, typing the given text.
RunResult RunKelconf(const TempDrive& drive, std::string_view working_directory,
                     std::string_view typed, const RunOptions& options = {});

// Runs the program with exactly these arguments, in the given host folder. The environment is
// the test's own, without its KELCONF_ variables, HOME and XDG_CONFIG_HOME; an entry given
// replaces one of the same name.
RunResult RunKelconfWith(const std::vector<std::string>& arguments, const std::string& host_folder,
                         std::string_view typed, const std::vector<std::string>& environment = {});

// The file that --screen-dump FILE wrote: the 25 rows of text, then the 25 rows of
// attributes.
struct ScreenDumpLines {
    std::vector<std::string> text;        // 25 rows, trailing blanks removed
    std::vector<std::string> attributes;  // 25 rows of 160 hex digits
};
ScreenDumpLines ReadScreenDump(const std::filesystem::path& file);
