#include <windows.h>

#include <string>

#include "platform/host/host_error_win32.h"
#include "platform/host/host_text_file.h"

namespace {

HostTextRead Failure(DWORD code) {
    return {false, {}, HostReasonOfWindowsError(code)};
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
            const DWORD code = ::GetLastError();
            ::CloseHandle(handle);
            return Failure(code);
        }
        if (count == 0) {
            break;
        }
        read.text.append(buffer, count);
    }
    ::CloseHandle(handle);
    read.done = true;
    return read;
}
