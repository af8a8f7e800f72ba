#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Why a text file was refused before its bytes were taken.
enum class HostTextRefusal { kNone, kNotRegular, kTooLarge };

struct HostTextRead {
    bool done = false;
    std::string text;    // the file's bytes, as they are
    std::string reason;  // the host's reason when it failed ("No such file or directory")
    HostTextRefusal refusal = HostTextRefusal::kNone;
};

// Reads a whole host file of at most max_bytes, such as a configuration file of another
// program. A name that is no regular file (a folder, a device, a FIFO) is refused without
// waiting for it, and so is a longer file; no more than max_bytes and one are ever held.
HostTextRead ReadHostTextFile(const std::filesystem::path& path, std::size_t max_bytes);

// Why a read of at most max_bytes, a whole number of MiB, was not done: "it is not a regular
// file", "it is larger than 8 MiB", or the host's reason.
std::string HostTextReadProblem(const HostTextRead& read, std::size_t max_bytes);
