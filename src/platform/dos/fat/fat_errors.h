#pragma once

#include <string>
#include <string_view>

#include "platform/dos/fat/fat_volume.h"
#include "platform/dos_errors.h"
#include "platform/host/host_files.h"

// The DOS errors of a damaged disk, as critical errors are numbered (150 plus the code):
// a structure whose bytes cannot be right (a chain that loops, leaves the FAT or ends
// before the file's size, copies of the FAT that differ) is a data error; a sector that
// the file system places beyond the image's end is a sector not found.
inline constexpr int kDosDataError = kDosFirstDeviceError + 4;
inline constexpr int kDosSectorNotFound = kDosFirstDeviceError + 8;

inline constexpr const char* kReasonImageReadOnly = "the image file is read-only";
inline constexpr const char* kReasonImageHeld =
    "another program holds the image file: the emulator may still have it mounted";
inline constexpr const char* kReasonDiskFull = "the disk is full";
inline constexpr const char* kReasonRootFull = "the root folder is full";
inline constexpr const char* kReasonFolderFull = "the folder is full";
inline constexpr const char* kReasonNotEmpty = "the folder is not empty";
inline constexpr const char* kReasonNamedTwice = "the change names it twice";
inline constexpr const char* kReasonNotAFolder = "it is no folder";

// Marks the image as damaged, so that nothing more is written to it, and gives the error.
HostFileResult DamageFound(FatVolume& volume, int error_number, std::string_view what);

// Empty when the volume may be written; else 5, or the damage, with the reason.
HostFileResult WriteRefusal(const FatVolume& volume);
