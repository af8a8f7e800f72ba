#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bounded_text.h"

// The entries of a list such as the PATH, split at ';', empty ones left out.
inline std::vector<std::string_view> ListEntries(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        if (end != 0) {
            entries.push_back(list.substr(0, end));
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return entries;
}

inline bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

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

// The directory of a full DOS path, with its last "\": C:\KEL\MAIN.KEL gives C:\KEL\, and
// C:\MAIN.KEL gives C:\.
inline std::string DosDirectoryOf(std::string_view path) {
    return std::string(path.substr(0, path.rfind('\\') + 1));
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
