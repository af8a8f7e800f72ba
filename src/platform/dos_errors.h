#pragma once

#include <cstdio>
#include <string>

// DOS error numbers that the file services give.
inline constexpr int kDosNone = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosDiskWriteFault = 101;  // a short write or a full disk
inline constexpr int kDosFirstDeviceError = 150;

// The file service that failed: the first group of a failure's location.
enum class FileService {
    kNone = 0,
    kReadByteImage = 1,
    kWriteByteImage = 2,
    kReadTextLines = 3,
    kWriteTextLines = 4,
};

// The step of a file service that failed: the second group of a failure's location.
enum class HostStep {
    kNone = 0,
    kOpen = 1,  // open or create
    kRead = 2,
    kWrite = 3,
    kFlush = 4,  // fsync of the file or its folder
    kClose = 5,
    kRename = 6,  // the new file renamed over the target
    kKeep = 7,    // the old file given the second name by which a failure puts it back
};

// A failed open, read, create or write of an installation file. It travels back
// to the entry point, which reports it and ends the program with its number.
struct IoFailure {
    int error_number = kDosNone;
    std::string location;  // "XXXX:XXXX": the service and the step that failed
    FileService service = FileService::kNone;
    HostStep step = HostStep::kNone;
    std::string dos_path;   // the file as a full DOS path
    std::string host_path;  // the host file that stands for it; empty when there is none
    std::string reason;     // the host's own words, or why kelconf itself refused
};

// The one test of success, for a DOS error number and for every record that holds one.
inline bool Failed(int error_number) {
    return error_number != kDosNone;
}

inline bool Failed(const IoFailure& failure) {
    return Failed(failure.error_number);
}

// The line that a fatal failure ends the program with: "Runtime error 005 at 0004:0001."
inline std::string RuntimeErrorLine(const IoFailure& failure) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %s.", failure.error_number,
                  failure.location.c_str());
    return line;
}
