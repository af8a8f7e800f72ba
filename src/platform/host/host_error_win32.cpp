/*
 * Turns a Windows error code into a DOS error number and a readable reason. FailedAtWindowsError
 * joins both with the failed step into one HostFileResult. The number comes from ranges first and
 * a switch for the higher codes; the text comes from the system's message table.
 */
#include <windows.h>

#include "platform/dos_errors.h"
#include "platform/host/host_files.h"
#include "platform/host/host_win32.h"

namespace {

// The Windows codes up to 18 are the DOS error codes themselves. Those of the critical
// errors, 19 (write-protected) to 31 (general failure), are the DOS critical error code
// plus 19; the program reports a critical error as 150 plus its code.
constexpr unsigned long kLastDosErrorCode = 18;
constexpr unsigned long kFirstCriticalErrorCode = 19;
constexpr unsigned long kLastCriticalErrorCode = 31;
constexpr int kGeneralFailure = kDosFirstDeviceError + 12;

}  // namespace

int DosErrorFromWindowsError(unsigned long code, const std::filesystem::path& path) {
    // Must come before the range test, which would pass code 2 through even when the folder itself
    // is missing.
    if (code == ERROR_FILE_NOT_FOUND) {
        return IsHostFolder(FolderOf(path)) ? kDosFileNotFound : kDosPathNotFound;
    }
    if (code <= kLastDosErrorCode) {
        return static_cast<int>(code);
    }
    if (code >= kFirstCriticalErrorCode && code <= kLastCriticalErrorCode) {
        // Code 21 gives kDosFirstDeviceError + 2, and 31 gives + 12, the same as kGeneralFailure.
        return kDosFirstDeviceError + static_cast<int>(code - kFirstCriticalErrorCode);
    }
    switch (code) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_CANNOT_MAKE:
        case ERROR_DIR_NOT_EMPTY:
            return kDosAccessDenied;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_CANT_RESOLVE_FILENAME:
            return kDosPathNotFound;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case ERROR_FILE_TOO_LARGE:
            return kDosDiskWriteFault;
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NO_MEDIA_IN_DRIVE:
            return kDosFirstDeviceError + 2;
        default:
            return kGeneralFailure;
    }
}

std::string HostReasonOfWindowsError(unsigned long code) {
    wchar_t* message = nullptr;
    // The system allocates the text and stores its address in message, hence the cast and the
    // LocalFree below. Inserts such as %1 stay as they are, since no arguments are passed.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string reason;
    if (length > 0) {
        // The first call only measures the UTF-8 bytes; length leaves out the ending zero, so
        // reason gets none.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length),
                                               nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), reason.data(), size,
                              nullptr, nullptr);
    }
    ::LocalFree(message);
    // System messages usually end in a period and a line break, which would break up a sentence
    // around the reason.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    // A code without a message, say 99999, reads "error 99999".
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

HostFileResult FailedAtWindowsError(HostStep step, unsigned long code,
                                    const std::filesystem::path& path) {
    return {DosErrorFromWindowsError(code, path), step, HostReasonOfWindowsError(code)};
}
