#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_view.h"
#include "platform/dos_errors.h"
#include "platform/host/host_files.h"

// The failures of the file services: which DOS file and host file a failure names, and
// why the DOS view refused before the host was asked.

// The reasons of the failures that the DOS view finds before the host is asked.
inline constexpr const char* kReasonMissing = "it does not exist";
inline constexpr const char* kReasonFolderMissing = "a folder on its way does not exist";
inline constexpr const char* kReasonDriveMissing = "its drive is not mapped";
inline constexpr const char* kReasonNoDosName = "its name is no DOS name";
inline constexpr const char* kReasonReadOnlyDrive = "its drive is read-only";

// The host file that a DOS path stands for, found before the file service starts.
struct DosFileTarget {
    std::string dos_path;  // in full
    std::filesystem::path host;
};

// A host path only where the folder exists: one that stops midway would mislead.
DosFileTarget TargetOf(const DosView& view, std::string_view path, const HostLocation& location);

// Empty when the result did not fail.
IoFailure FailureOf(FileService service, const HostFileResult& result, const DosFileTarget& target);

// Why a DOS path that did not lead to a file fails at the open step.
HostFileResult LookupFailure(DosLookup lookup);
