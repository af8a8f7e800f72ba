#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/bounded_text.h"

// DOS changes the case of a to z only: every other byte, letters beyond ASCII
// included, stays as it is, so positions in the text stay too.
inline char UpperCaseLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = UpperCaseLetter(c);
    }
    return upper;
}

// C:\KEL\ becomes C:\KEL, while the root of a drive, C:\, keeps its backslash.
inline std::string WithoutTrailingBackslash(std::string directory) {
    if (directory.size() > 3 && directory.back() == '\\') {
        directory.pop_back();
    }
    return directory;
}

// A directory of 79 characters has no room left for the backslash.
inline std::string WithTrailingBackslash(std::string directory) {
    if (directory.empty() || directory.back() != '\\') {
        directory += '\\';
    }
    return Bounded(std::move(directory), kPathCapacity);
}
