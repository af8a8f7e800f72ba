#pragma once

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

// A failed open, read, create or write of an installation file. It travels back
// to the entry point, which reports it and ends the program with its number.
struct IoFailure {
    int error_number = kDosNone;  // 0: nothing failed
    std::string location;         // "XXXX:XXXX": the service and the step that failed
};

inline bool Failed(const IoFailure& failure) {
    return failure.error_number != kDosNone;
}
