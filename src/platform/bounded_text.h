#pragma once

#include <cstddef>
#include <string>

// Bounded text: assigning a longer text keeps its first `capacity` characters.
inline std::string Bounded(std::string text, std::size_t capacity) {
    if (text.size() > capacity) {
        text.resize(capacity);
    }
    return text;
}
