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
    int error_number = kDosNone;
    std::string location;  // "XXXX:XXXX": the service and the step that failed
};

// The one test of success, for a DOS error number and for every record that holds one.
inline bool Failed(int error_number) {
    return error_number != kDosNone;
}

inline bool Failed(const IoFailure& failure) {
    return Failed(failure.error_number);
}
