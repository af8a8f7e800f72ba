#include "platform/host/host_terminal.h"

#include <cerrno>
#include <cstdio>

#include "platform/host/host_terminal_descriptor.h"

namespace {

int first_output_error = 0;  // of standard output

void KeepOutputError(int error_number) {
    if (first_output_error == 0) {
        first_output_error = error_number != 0 ? error_number : EIO;
    }
}

// Writes out what the stream holds; false, with the reason kept, when that failed.
bool FlushStream() {
    errno = 0;
    if (std::fflush(stdout) == 0) {
        return true;
    }
    KeepOutputError(errno);
    return false;
}

}  // namespace

int WriteStandardOutput(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        KeepOutputError(errno);
    }
    return first_output_error;
}

int WriteWholeStandardOutput(std::string_view bytes) {
    if (FlushStream()) {  // else the bytes would follow some that were lost
        const int write_error = WriteStandardOutputDescriptor(bytes.data(), bytes.size());
        if (write_error != 0) {
            KeepOutputError(write_error);
        }
    }
    return first_output_error;
}

int FlushStandardOutput() {
    static_cast<void>(FlushStream());
    if (std::ferror(stdout) != 0) {
        KeepOutputError(EIO);  // a write whose reason was not kept
    }
    return first_output_error;
}

int CloseStandardOutput() {
    static_cast<void>(FlushStandardOutput());
    const int close_error = CloseStandardOutputDescriptor();
    if (close_error != 0) {
        KeepOutputError(close_error);
    }
    return first_output_error;
}
