/*
 * Checks the conversion between code page 437 bytes and UTF-8 both ways, by round trips and by
 * known pairs. Bytes 1 to 255 each have a glyph of their own, which makes the way back unique;
 * zero shows as a blank and is left out of the round trip. Of the two conversions to bytes, one
 * skips what it cannot convert and the other refuses the whole text.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

TEST(Cp437, EveryByteFromOneUpRoundTripsThroughUtf8) {
    std::string all_bytes;
    for (int byte = 1; byte < 256; ++byte) {
        all_bytes += static_cast<char>(byte);
    }
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all_bytes)), all_bytes);
}

TEST(Cp437, ZeroShowsAsABlank) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
    EXPECT_EQ(Cp437ByteOf(U'\0'), 0);
}

TEST(Cp437, EveryGlyphIsPrintableAndDistinct) {
    std::set<char32_t> glyphs;
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
        EXPECT_GE(glyph, U' ');
        // These are DEL and the C1 controls, which print nothing, so a byte in this range may not
        // simply map to its own number.
        EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0);
        EXPECT_EQ(Cp437ByteOf(glyph), byte);
        glyphs.insert(glyph);
    }
    EXPECT_EQ(glyphs.size(), 255u);
}

TEST(Cp437, KnownGlyphs) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x01, "☺"}, {0x03, "♥"}, {0x0D, "♪"}, {0x1B, "←"},      {0x41, "A"},
        {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9D, "¥"},      {0x9E, "₧"},
        {0x9F, "ƒ"}, {0xB3, "│"}, {0xC9, "╔"}, {0xDB, "█"},      {0xE0, "α"},
        {0xE1, "ß"}, {0xEC, "∞"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    }
}

TEST(Cp437, Utf8ToCp437DropsWhatTheCodePageLacksAndMalformedBytes) {
    EXPECT_EQ(Utf8ToCp437("a€b"), "ab");           // the euro sign is not in the code page
    // Only the broken lead byte goes: the "y" after it is no continuation byte and is kept.
    EXPECT_EQ(Utf8ToCp437("x\xC3y\xFFz"), "xyz");  // a cut sequence and a stray byte
    EXPECT_EQ(Utf8ToCp437("\xC0\xAF"), "");        // an overlong "/"
    EXPECT_EQ(Utf8ToCp437("\xF0\x9F\x98\x80!"), "!");
    EXPECT_EQ(Utf8ToCp437("Ärger"), "\x8Erger");
    EXPECT_EQ(Utf8ToCp437("\xE9"), "");  // Latin-1, not UTF-8
}

TEST(Cp437, AppendUtf8WritesEverySequenceLength) {
    // The four characters take one, two, three and four bytes in turn, and each call adds to the
    // end of the text.
    std::string text;
    AppendUtf8(text, U'A');
    AppendUtf8(text, U'é');
    AppendUtf8(text, U'─');
    AppendUtf8(text, U'\U0001F600');
    EXPECT_EQ(text, "Aé─\xF0\x9F\x98\x80");
}

TEST(Cp437, Utf8ToCp437ExactlyRefusesWhatTheOtherDrops) {
    // The note and the carriage return both become byte 0x0D, so different texts can give the same
    // bytes.
    EXPECT_EQ(Utf8ToCp437Exactly("Ärger ♪\r"), std::optional<std::string>("\x8Erger \x0D\r"));
    EXPECT_EQ(Utf8ToCp437Exactly(""), std::optional<std::string>(""));
    EXPECT_EQ(Utf8ToCp437Exactly(std::string("a\0b", 3)),
              std::optional<std::string>(std::string("a\0b", 3)));
    for (const char* refused : {"a€b", "x\xC3y", "\xC0\xAF", "\xE9"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Utf8ToCp437Exactly(refused), std::nullopt);
    }
}
