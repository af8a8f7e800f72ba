#pragma once

#include <filesystem>
#include <string>

#include "platform/host/host_files.h"

// Private to the Windows host files: the one place where a Windows error code
// (GetLastError) becomes a DOS error number, the system's words for it, and the one
// reading of an open handle.

// A missing file is "file not found" when its folder exists, else "path not found".
int DosErrorFromWindowsError(unsigned long code, const std::filesystem::path& path);

// The system's own words for a Windows error code, as UTF-8, without a closing full stop.
std::string HostReasonOfWindowsError(unsigned long code);

// A failed Win32 call, with the DOS error number and the system's reason for code.
HostFileResult FailedAtWindowsError(HostStep step, unsigned long code,
                                    const std::filesystem::path& path);

// A disk file or a folder, read-only by its attribute; the volume and the file index
// stand for device and inode. The handle is a HANDLE.
HostEntryStatus EntryStatusOfHandle(void* handle);
