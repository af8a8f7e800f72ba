#pragma once

#include <string_view>

#include "platform/dos/dos_path.h"
#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"
#include "platform/host/host_files.h"

// The failures of the file services: which DOS file and host file a failure names, and
// why the DOS view refused before the drive was asked.

// The reasons of the failures that the DOS view finds before the drive is asked.
inline constexpr const char* kReasonMissing = "it does not exist";
inline constexpr const char* kReasonFolderMissing = "a folder on its way does not exist";
inline constexpr const char* kReasonDriveMissing = "its drive is not mapped";
inline constexpr const char* kReasonNoDosName = "its name is no DOS name";
inline constexpr const char* kReasonReadOnlyDrive = "its drive is read-only";
inline constexpr const char* kReasonOtherDrive = "the other files of its set lie on another drive";

// Empty when the result did not fail.
IoFailure FailureOf(FileService service, const HostFileResult& result, const PlacedFile& file);

// Why a DOS path that did not lead to a file fails at the open step.
HostFileResult LookupFailure(DosLookup lookup);
