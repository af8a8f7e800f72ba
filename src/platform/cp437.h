#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code page 437 glyph of a byte, as Unicode: every byte has one, the
// control range included, so that a byte from a file is never shown as a control.
char32_t Cp437Glyph(std::uint8_t byte);

// The byte whose glyph is the character; -1 for a character that the code page lacks.
// Plain ASCII maps to itself.
int Cp437ByteOf(char32_t character);

// UTF-8 text of bytes through their glyphs. Bytes 32 to 126 stay as they are.
std::string Cp437ToUtf8(std::string_view bytes);

// The character of the UTF-8 sequence at position, which it passes. A malformed one (cut
// short, an overlong form, a surrogate or beyond U+10FFFF) gives kNotUtf8 and passes one
// byte.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
char32_t DecodeUtf8Character(std::string_view utf8, std::size_t& position);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& text, char32_t character);

// Decodes UTF-8 into code page 437 bytes, dropping characters the code page lacks
// and malformed sequences.
std::string Utf8ToCp437(std::string_view utf8);

// The same without dropping anything: nullopt for text that is no UTF-8 or that holds a
// character the code page lacks.
std::optional<std::string> Utf8ToCp437Exactly(std::string_view utf8);
