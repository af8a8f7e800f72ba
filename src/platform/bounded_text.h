#pragma once

#include <cstddef>
#include <string>

// The capacities of DOS texts, in characters.
inline constexpr std::size_t kPathCapacity = 79;       // paths, directories, the editor command
inline constexpr std::size_t kTemplateCapacity = 127;  // an archiver's command template
inline constexpr std::size_t kLineCapacity = 255;      // typed lines, search lists

// Bounded text: assigning a longer text keeps its first `capacity` characters.
inline std::string Bounded(std::string text, std::size_t capacity) {
    if (text.size() > capacity) {
        text.resize(capacity);
    }
    return text;
}
