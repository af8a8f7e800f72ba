#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Not empty, and nothing but the digits 0 to 9.
inline bool IsDecimalNumber(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

// Blanks, tabs and line ends: what separates words.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The words of text, split at blanks.
inline std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    auto at = text.begin();
    while (true) {
        at = std::find_if_not(at, text.end(), IsBlank);
        if (at == text.end()) {
            return words;
        }
        const auto end = std::find_if(at, text.end(), IsBlank);
        words.emplace_back(at, end);
        at = end;
    }
}
