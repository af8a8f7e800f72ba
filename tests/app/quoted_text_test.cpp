#include "app/quoted_text.h"

#include <gtest/gtest.h>

namespace {

// Text that is valid UTF-8 without controls stays; each control and each byte that is no
// part of a UTF-8 character is shown as \xHH.
TEST(QuotedText, EscapesControlsAndBytesThatAreNoUtf8) {
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"/home/u/dos/KEL", "/home/u/dos/KEL"},
        {"Z:\\tmp\\caf\xc3\xa9 \xe2\x94\x82", "Z:\\tmp\\caf\xc3\xa9 \xe2\x94\x82"},
        {"\x1b]0;T\a\x1b[31m", "\\x1b]0;T\\x07\\x1b[31m"},
        {"a\tb\rc\x7f", "a\\x09b\\x0dc\\x7f"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                             // a C1 control, CSI
        {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xe2\x94", "\\xe2\\x94"},                    // cut short
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedText(c.text), c.quoted) << c.text;
    }
    EXPECT_EQ(QuotedText("a\nb"), "a\\x0ab");
    EXPECT_EQ(QuotedLines("a\x1b\nb\n"), "a\\x1b\nb\n");
}

}  // namespace
