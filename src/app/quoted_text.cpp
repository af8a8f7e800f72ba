#include "app/quoted_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void AppendEscaped(std::string& quoted, std::uint8_t byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
    quoted += escape;
}

// The length of the UTF-8 sequence that starts at text[at], or 0 when none does: an
// overlong form, a surrogate or a value beyond U+10FFFF is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) {
        return 0;
    }
    // The C1 controls U+0080 to U+009F act on many terminals as ESC sequences do.
    return value >= 0x80 && value <= 0x9F ? 0 : length;
}

void AppendQuoted(std::string& quoted, std::string_view text, bool keep_line_ends) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += text[at++];
        } else if (byte == '\n' && keep_line_ends) {
            quoted += text[at++];
        } else if (const std::size_t length = byte >= 0x80 ? SequenceLength(text, at) : 0;
                   length > 0) {
            quoted.append(text.substr(at, length));
            at += length;
        } else {
            AppendEscaped(quoted, byte);
            ++at;
        }
    }
}

}  // namespace

std::string QuotedText(std::string_view text) {
    std::string quoted;
    AppendQuoted(quoted, text, false);
    return quoted;
}

std::string QuotedLines(std::string_view text) {
    std::string quoted;
    AppendQuoted(quoted, text, true);
    return quoted;
}
