#pragma once

#include <filesystem>
#include <string>

struct HostTextRead {
    bool done = false;
    std::string text;    // the file's bytes, as they are
    std::string reason;  // the host's reason when it failed ("No such file or directory")
};

// Reads a whole host file, such as a configuration file of another program.
HostTextRead ReadHostTextFile(const std::filesystem::path& path);
