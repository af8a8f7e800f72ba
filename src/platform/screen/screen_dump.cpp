/*
 * Renders the console as two blocks of text, all glyph rows first and then all attribute rows, so
 * that line n of the second block describes line n of the first.
 */
#include "platform/screen/screen_dump.h"

#include "platform/cp437.h"

namespace {

std::string RowGlyphs(const Console& console, int row) {
    std::string text = Cp437ToUtf8(ScreenRowText(console, row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string RowAttributes(const Console& console, int row) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * kScreenColumns);
    for (int column = 1; column <= kScreenColumns; ++column) {
        // The high four bits come first, so attribute 0x1F becomes "1f".
        const std::uint8_t attribute = CellAt(console, column, row).attribute;
        text += kHexDigits[attribute >> 4];
        text += kHexDigits[attribute & 0x0F];
    }
    return text;
}

}  // namespace

std::string ScreenDump(const Console& console) {
    std::string dump;
    for (int row = 1; row <= kScreenRows; ++row) {
        dump += RowGlyphs(console, row) + "\n";
    }
    for (int row = 1; row <= kScreenRows; ++row) {
        dump += RowAttributes(console, row) + "\n";
    }
    return dump;
}
