/*
 * Copies text while writing bytes that could steer a terminal as \xHH. One scanner serves both
 * public functions, which differ only in whether a line feed passes unescaped.
 */
#include "app/quoted_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace {

void AppendEscaped(std::string& quoted, std::uint8_t byte) {
    // Room for the backslash, the x, two digits and the closing null; a byte never needs more than
    // two digits.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
    quoted += escape;
}

// The C1 controls U+0080 to U+009F act on many terminals as ESC sequences do.
bool IsC1Control(char32_t character) {
    return character >= 0x80 && character <= 0x9F;
}

void AppendQuoted(std::string& quoted, std::string_view text, bool keep_line_ends) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        // DEL, 0x7F, is left out here and ends in the last branch as \x7f.
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += text[at++];
        } else if (byte == '\n' && keep_line_ends) {
            quoted += text[at++];
        } else if (byte >= 0x80) {
            const std::size_t first = at;
            // The decoder moves at past the bytes it took, so first must be saved before the call.
            // U+009B, stored as C2 9B, is escaped byte by byte as \xc2\x9b.
            const char32_t character = DecodeUtf8Character(text, at);
            if (character == kNotUtf8 || IsC1Control(character)) {
                for (std::size_t i = first; i < at; ++i) {
                    AppendEscaped(quoted, static_cast<std::uint8_t>(text[i]));
                }
            } else {
                quoted.append(text.substr(first, at - first));
            }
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
