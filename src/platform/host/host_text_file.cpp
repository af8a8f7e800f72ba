#include "platform/host/host_text_file.h"

#include <cstdint>

#include "platform/host/host_files.h"

HostTextRead ReadHostTextFile(const std::filesystem::path& path) {
    HostFile file;
    HostFileResult result = OpenHostFile(file, path, HostOpenMode::kReadAnyKind);
    HostTextRead read;
    std::uint8_t buffer[4096];
    while (!Failed(result)) {
        std::size_t count = 0;
        result = ReadHostFile(file, buffer, sizeof buffer, count);
        if (count == 0) {
            break;
        }
        read.text.append(reinterpret_cast<const char*>(buffer), count);
    }
    CloseHostFile(file);
    if (Failed(result)) {
        return {false, {}, result.reason};
    }
    read.done = true;
    return read;
}
