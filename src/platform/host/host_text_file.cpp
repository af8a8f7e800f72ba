/*
 * Reads a whole file into memory through the HostFile calls, up to a limit of bytes, and puts a
 * read that was not done into words. ReadHostTextFile opens and closes the file, and ReadOpened
 * judges its kind and size and then takes its bytes. A result carries either the host's reason or
 * a refusal, and done is set only after the end of the file was reached.
 */
#include "platform/host/host_text_file.h"

#include <cstdint>
#include <string>

#include "platform/host/host_files.h"

namespace {

HostTextRead Failure(const HostFileResult& result) {
    return {false, {}, result.reason, HostTextRefusal::kNone};
}

HostTextRead Refusal(HostTextRefusal refusal) {
    return {false, {}, {}, refusal};
}

HostTextRead ReadOpened(HostFile& file, std::size_t max_bytes) {
    if (file.status.kind != HostEntryKind::kFile) {
        return Refusal(HostTextRefusal::kNotRegular);
    }
    if (file.status.stamp.size > max_bytes) {
        return Refusal(HostTextRefusal::kTooLarge);
    }
    HostTextRead read;
    std::uint8_t buffer[4096];
    for (;;) {
        std::size_t count = 0;
        const HostFileResult result = ReadHostFile(file, buffer, sizeof buffer, count);
        if (Failed(result)) {
            return Failure(result);
        }
        if (count == 0) {
            break;
        }
        // Checked before the append, so the text never passes max_bytes. With a limit of 8192, two
        // full buffers fit, and one byte more in a third read refuses the file and drops what was
        // read.
        if (read.text.size() + count > max_bytes) {
            return Refusal(HostTextRefusal::kTooLarge);  // it grew while it was read
        }
        read.text.append(reinterpret_cast<const char*>(buffer), count);
    }
    read.done = true;
    return read;
}

}  // namespace

HostTextRead ReadHostTextFile(const std::filesystem::path& path, std::size_t max_bytes) {
    HostFile file;
    const HostFileResult opened = OpenHostFile(file, path, HostOpenMode::kReadAnyKind);
    if (Failed(opened)) {
        return Failure(opened);
    }
    HostTextRead read = ReadOpened(file, max_bytes);
    CloseHostFile(file);
    return read;
}

std::string HostTextReadProblem(const HostTextRead& read, std::size_t max_bytes) {
    switch (read.refusal) {
        case HostTextRefusal::kNotRegular:
            return "it is not a regular file";
        case HostTextRefusal::kTooLarge:
            // The shift divides by 1048576 and rounds down: 8388608 gives 8.
            return "it is larger than " + std::to_string(max_bytes >> 20) + " MiB";
        case HostTextRefusal::kNone:
            break;
    }
    return read.reason;
}
