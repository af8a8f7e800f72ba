#pragma once

#include <filesystem>

// The one place where a Windows error code (GetLastError) becomes a DOS error number.
// A missing file is "file not found" when its folder exists, else "path not found".
int DosErrorFromWindowsError(unsigned long code, const std::filesystem::path& path);
