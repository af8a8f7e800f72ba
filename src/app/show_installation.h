#pragma once

#include <filesystem>
#include <string>

#include "app/host_options.h"

// The run of --show: finds and reads the installation as a normal run does, without a
// dialogue or a terminal, and opens every file for reading alone. The report goes to out;
// a missing or damaged file's message, with where KEL.COM was looked for, or a failed
// read's runtime error, goes to errors. For a missing or damaged file, --show=json still
// writes a document of where kelconf looked and why it stopped. Both are text, not streams:
// a report then pays nothing for the C++ streams' start-up.
// Returns 0 after the report, 1 after a missing or damaged file, and the DOS error number
// after a failed read.
int ShowInstallation(const HostOptions& options, const std::filesystem::path& working_directory,
                     std::string& out, std::string& errors);
