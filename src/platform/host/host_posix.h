#pragma once

#include <filesystem>
#include <string>

#include "platform/host/host_files.h"

// Private to the POSIX host files: the one place where an errno becomes a DOS error
// number, the host's words for it, and the one reading of a status.

struct stat;

// A missing name (ENOENT) is "file not found" when its folder exists, else "path not found".
int DosErrorFromErrno(int host_error, const std::filesystem::path& path);
// The host's own words for an error number, as strerror gives them.
std::string HostReasonOf(int host_error);

// The kind, read-only for a file without write bits, the traits and the stamp.
HostEntryStatus EntryStatusOf(const struct stat& status);
