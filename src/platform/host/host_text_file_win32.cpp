/*
 * Reads a whole file of limited size through a Win32 handle. ReadHostTextFile opens the path and
 * closes the handle, and ReadOpened between them refuses what is not on a disk or is too large,
 * then collects the bytes in pieces of up to 4096.
 */
#include <windows.h>

#include <string>

#include "platform/host/host_error_win32.h"
#include "platform/host/host_text_file.h"

namespace {

HostTextRead Failure(DWORD code) {
    return {false, {}, HostReasonOfWindowsError(code), HostTextRefusal::kNone};
}

HostTextRead Refusal(HostTextRefusal refusal) {
    return {false, {}, {}, refusal};
}

HostTextRead ReadOpened(HANDLE handle, std::size_t max_bytes) {
    // CreateFileW also opens devices and pipes, which have no size to check and could keep a read
    // waiting, so this comes first.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return Refusal(HostTextRefusal::kNotRegular);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        return Failure(::GetLastError());
    }
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
        return Refusal(HostTextRefusal::kTooLarge);
    }
    HostTextRead read;
    char buffer[4096];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &count, nullptr)) {
            return Failure(::GetLastError());
        }
        // At the end of a file ReadFile succeeds with a count of 0.
        if (count == 0) {
            break;
        }
        if (read.text.size() + count > max_bytes) {
            return Refusal(HostTextRefusal::kTooLarge);  // it grew while it was read
        }
        read.text.append(buffer, count);
    }
    read.done = true;
    return read;
}

}  // namespace

HostTextRead ReadHostTextFile(const std::filesystem::path& path, std::size_t max_bytes) {
    // Sharing writes lets a file open that another program is writing, which is why its size is
    // checked again during the read. A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, so
    // it gives the host's reason and not kNotRegular.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure(::GetLastError());
    }
    HostTextRead read = ReadOpened(handle, max_bytes);
    ::CloseHandle(handle);
    return read;
}
