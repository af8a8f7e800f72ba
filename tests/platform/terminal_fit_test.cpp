/*
 * Checks how the 25-row screen fits a real terminal: which sizes are large enough, which row is
 * shown first, and how the note about a small terminal is wrapped. The wrapping is tested through
 * fixed results and through properties that hold at several widths.
 */
#include "platform/screen/terminal_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Undoes the wrapping by putting one space between lines, so the result can be compared with the
// unwrapped note.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

}  // namespace

TEST(TerminalFit, TwentyFourRowsShowAllButTheRowThatStaysBlank) {
    struct Case {
        int columns;
        int rows;
        bool shows;
    };
    const Case sizes[] = {{80, 25, true},  {80, 24, true},  {200, 60, true},
                          {79, 25, false}, {80, 23, false}, {60, 20, false}};
    for (const Case& c : sizes) {
        EXPECT_EQ(TerminalShowsScreen(c.columns, c.rows), c.shows) << c.columns << "x" << c.rows;
    }

    struct Shown {
        int terminal_rows;
        int cursor_row;
        int first_row;
    };
    // With 24 rows one screen row has to go: the view starts at row 1 while the cursor is there,
    // and otherwise shows rows 2 to 25. From 25 rows up it starts at row 1.
    const Shown shown[] = {{24, 1, 1}, {24, 2, 2}, {24, 25, 2}, {25, 25, 1}, {40, 12, 1}};
    for (const Shown& c : shown) {
        EXPECT_EQ(FirstShownRow(c.terminal_rows, c.cursor_row), c.first_row)
            << c.terminal_rows << " rows, cursor on row " << c.cursor_row;
    }
}

TEST(TerminalFit, TheSizeNoteWrapsAtWordsToTheWidth) {
    // The first line has 55 characters; a space and "60x20." would make 62, over the width of 60.
    const std::vector<std::string> on_60x20 = {
        "kelconf needs a terminal of at least 80x24; this one is",
        "60x20. Enlarge it to go on. Keys typed while this note is",
        "shown are ignored; Ctrl-C ends kelconf.",
    };
    EXPECT_EQ(SizeNoteLines(60, 20), on_60x20);
    EXPECT_EQ(SizeNoteLines(200, 20), std::vector<std::string>{SizeNoteText(200, 20)});

    for (const int width : {79, 40, 20, 12}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = SizeNoteLines(width, 20);
        EXPECT_EQ(Joined(lines), SizeNoteText(width, 20));  // every word whole, in order
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), static_cast<std::size_t>(width)) << lines[i];
            if (i + 1 < lines.size()) {  // no line could have taken the next one's first word
                const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
                EXPECT_GT(lines[i].size() + 1 + next_word.size(), static_cast<std::size_t>(width))
                    << lines[i] << " | " << lines[i + 1];
            }
        }
    }
}

TEST(TerminalFit, AWordLongerThanTheLineIsCut) {
    // The long word starts on a new line and is cut into 5, 5 and 1 letters; the remaining "k"
    // still has room for "b".
    const std::vector<std::string> expected = {"a", "abcde", "fghij", "k b"};
    EXPECT_EQ(WrapAtWords("a abcdefghijk b", 5), expected);
    EXPECT_EQ(WrapAtWords("  one   two  ", 20), std::vector<std::string>{"one two"});
    EXPECT_EQ(WrapAtWords("", 20), std::vector<std::string>{});
    // A width of 0 behaves as 1, so wrapping still moves forward.
    EXPECT_EQ(WrapAtWords("ab", 0), (std::vector<std::string>{"a", "b"}));
}
