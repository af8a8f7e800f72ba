/*
 * Reads a whole file of limited size through POSIX descriptors. ReadHostTextFile opens the name
 * without waiting, ReadOpened looks at what was opened and reads it to its end, and the descriptor
 * is closed whichever way that went. Errors of the host become text at once, while refusals carry
 * only their kind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/host/host_text_file.h"

namespace {

HostTextRead Failure(int error) {
    return {false, {}, std::strerror(error), HostTextRefusal::kNone};
}

HostTextRead Refusal(HostTextRefusal refusal) {
    return {false, {}, {}, refusal};
}

HostTextRead ReadOpened(int descriptor, std::size_t max_bytes) {
    // Asked of the descriptor and not of the path, so the file judged is the one read, even if the
    // name is given to another file meanwhile.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return Failure(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return Refusal(HostTextRefusal::kNotRegular);
    }
    if (static_cast<std::uint64_t>(status.st_size) > max_bytes) {
        return Refusal(HostTextRefusal::kTooLarge);
    }
    HostTextRead read;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal that came before any byte was read is no failure: the same read is made again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return Failure(errno);
        }
        if (count == 0) {
            break;
        }
        if (read.text.size() + static_cast<std::size_t>(count) > max_bytes) {
            return Refusal(HostTextRefusal::kTooLarge);  // it grew while it was read
        }
        read.text.append(buffer, static_cast<std::size_t>(count));
    }
    read.done = true;
    return read;
}

}  // namespace

HostTextRead ReadHostTextFile(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: a FIFO without a writer opens at once, to be refused.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return Failure(errno);
    }
    // A failure inside already holds its text from strerror, so the close that follows may change
    // errno without harm to the reason.
    HostTextRead read = ReadOpened(descriptor, max_bytes);
    ::close(descriptor);
    return read;
}
