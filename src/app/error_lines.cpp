#include "app/error_lines.h"

#include <cstdio>

#include "app/quoted_text.h"

void WriteErrorLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", QuotedLines(line).c_str());
}

void WriteErrorLines(const std::string& lines) {
    if (!lines.empty()) {  // most runs have none, and need not reach the stream
        std::fputs(QuotedLines(lines).c_str(), stderr);
    }
}
