/*
 * Serves the line interface from C standard input, byte by byte, and from the host's output
 * functions.
 */
#include "platform/screen/standard_line_streams.h"

#include <cstdio>

#include "platform/host/host_terminal.h"

bool StandardLineStreams::ReadLine(std::string& line) {
    line.clear();
    for (int byte = std::getc(stdin); byte != EOF; byte = std::getc(stdin)) {
        if (byte == '\n') {
            return true;
        }
        line.push_back(static_cast<char>(byte));
    }
    // A last line without a line feed still counts: "ab" at the end gives true once, then false.
    return !line.empty();
}

int StandardLineStreams::Write(std::string_view bytes) {
    return WriteStandardOutput(bytes);
}

int StandardLineStreams::Flush() {
    return FlushStandardOutput();
}
