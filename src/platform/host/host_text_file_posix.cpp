#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/host_text_file.h"

namespace {

HostTextRead Failure(int error) {
    return {false, {}, std::strerror(error)};
}

}  // namespace

HostTextRead ReadHostTextFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return Failure(errno);
    }
    HostTextRead read;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int error = errno;
            ::close(descriptor);
            return Failure(error);
        }
        if (count == 0) {
            break;
        }
        read.text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    read.done = true;
    return read;
}
