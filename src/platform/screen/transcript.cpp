/*
 * Translates console bytes to text one at a time, keeping no state between calls.
 */
#include "platform/screen/transcript.h"

#include <cstdint>

#include "platform/cp437.h"

std::string TranscriptText(std::string_view bytes) {
    std::string text;
    // Only a starting size: a glyph outside ASCII takes more than one byte.
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        switch (byte) {
            case '\n':
                text += '\n';
                break;
            case '\r':
            case '\a':
            case '\b':
                break;
            default:
                AppendUtf8(text, Cp437Glyph(static_cast<std::uint8_t>(byte)));
                break;
        }
    }
    return text;
}
