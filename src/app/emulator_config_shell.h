#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/emulator_config.h"
#include "platform/plain_text.h"

// The emulator's shell, as far as the drives, the PATH and the current directory go: the
// lines of the autoexec and of a batch file that it starts.

// Where a line comes from.
struct LineSource {
    std::string name;                     // the file as the user knows it, for "FILE:LINE"
    std::filesystem::path folder;         // the configuration file's folder, for MOUNT -pr
    std::vector<std::string> parameters;  // %0 to %9 of a batch file; none in the autoexec
    int depth = 0;                        // 0: the autoexec; 1: a batch file that it started
};

struct ShellLine {
    const LineSource& source;
    int number = 0;
    std::string_view text;  // as written
};

// One run through the configuration files.
struct ConfigRun {
    EmulatorConfig& config;
    const ConfigHost& host;
    std::string secure_mode_origin;     // "FILE:LINE" of CONFIG -securemode; empty: not secure
    std::set<std::string> noted_bases;  // "FILE" and the folder of each note on relative folders
    bool stopped = false;               // a batch file took the place of the lines after it
};

std::string OriginOf(const ShellLine& line);
void Warn(ConfigRun& run, const ShellLine& line, const std::string& text);
void Note(ConfigRun& run, const ShellLine& line, const std::string& text);

// Sets a variable as SET does; DOS keeps 255 characters of a value, and so does this.
void SetVariable(ConfigRun& run, const ShellLine& line, const std::string& name,
                 std::string_view value);

// Runs one line; a batch file started without CALL stops the run (stopped).
void RunShellLine(ConfigRun& run, const ShellLine& line);

std::string_view Trimmed(std::string_view text);
std::string LowerCaseAscii(std::string text);

inline constexpr const char* kNotFollowed =
    " is not followed: the result may differ from the emulator's";
