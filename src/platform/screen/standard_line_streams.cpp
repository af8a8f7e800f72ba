#include "platform/screen/standard_line_streams.h"

#include <cstdio>

bool StandardLineStreams::ReadLine(std::string& line) {
    line.clear();
    for (int byte = std::getc(stdin); byte != EOF; byte = std::getc(stdin)) {
        if (byte == '\n') {
            return true;
        }
        line.push_back(static_cast<char>(byte));
    }
    return !line.empty();
}

// A write that failed once leaves the stream's error set, so each later one fails too.
bool StandardLineStreams::Write(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::ferror(stdout) == 0;
}

bool StandardLineStreams::Flush() {
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}
