/*
 * Reads a whole host file into one string, byte for byte, with no conversion of line ends or
 * encoding. The caller gets either a finished read with the text, or an unfinished one with no
 * text and the system's reason in words. A read that fails halfway drops what it had gathered.
 */
#include <windows.h>

#include <string>

#include "platform/host_text_file.h"

namespace {

// The system's own text of the error, as UTF-8, without its closing full stop.
std::string ReasonOf(DWORD code) {
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string reason;
    if (length > 0) {
        // The first call only measures the UTF-8 size, the second fills the string. The explicit
        // length keeps a terminating null out of the count.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length),
                                               nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), reason.data(), size,
                              nullptr, nullptr);
    }
    ::LocalFree(message);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

HostTextRead Failure(DWORD code) {
    return {false, {}, ReasonOf(code)};
}

}  // namespace

HostTextRead ReadHostTextFile(const std::filesystem::path& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure(::GetLastError());
    }
    HostTextRead read;
    char buffer[4096];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &count, nullptr)) {
            // The code is taken before CloseHandle, which may replace the last error.
            const DWORD code = ::GetLastError();
            ::CloseHandle(handle);
            return Failure(code);
        }
        // A successful read of no bytes is the end of the file, so an empty file gives empty text
        // and counts as done.
        if (count == 0) {
            break;
        }
        read.text.append(buffer, count);
    }
    ::CloseHandle(handle);
    read.done = true;
    return read;
}
