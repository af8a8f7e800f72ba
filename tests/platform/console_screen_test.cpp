/*
 * Drives the text console through its window and write functions, then reads the cells, cursor and
 * screen dump back. Each case starts from a fresh Console, so nothing carries over between cases.
 * Within a case the window, cursor and current attribute persist from call to call, so the order
 * of SetWindow, ClearWindow and the writes decides what is expected. Window edges and cursor
 * positions count from 1 and belong to the whole screen, not to the window.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/screen/console.h"
#include "platform/screen/screen_dump.h"

namespace {

// Stores into the cells directly, so the window, cursor and current attribute stay as they were.
// The dots make a write or clear that strays outside the window show up as a missing dot.
void FillScreen(Console& console, char byte) {
    for (Cell& cell : console.cells) {
        cell = Cell{static_cast<std::uint8_t>(byte), 0x01};
    }
}

std::string Dots(std::size_t count) {
    return std::string(count, '.');
}

std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int index = 0; index < count; ++index) {
        repeated += text;
    }
    return repeated;
}

}  // namespace

TEST(ConsoleScreen, WrapAndScrollStayInsideANarrowWindow) {
    Console console;
    FillScreen(console, '.');
    SetWindow(console, 11, 5, 20, 7);
    ClearWindow(console);
    // The window is 10 columns by 3 rows and the text has 33 characters. The first 30 fill it, and
    // the 30th, "J", scrolls the digits out at the top. "xyz" then starts the emptied row 7, which
    // leaves the cursor at column 11 + 3 = 14.
    WriteText(console, "0123456789abcdefghijABCDEFGHIJxyz");

    EXPECT_EQ(ScreenRowText(console, 4), Dots(80));
    EXPECT_EQ(ScreenRowText(console, 5), Dots(10) + "abcdefghij" + Dots(60));
    EXPECT_EQ(ScreenRowText(console, 6), Dots(10) + "ABCDEFGHIJ" + Dots(60));
    EXPECT_EQ(ScreenRowText(console, 7), Dots(10) + "xyz       " + Dots(60));
    EXPECT_EQ(ScreenRowText(console, 8), Dots(80));
    EXPECT_EQ(console.cursor_column, 14);
    EXPECT_EQ(console.cursor_row, 7);
}

TEST(ConsoleScreen, ScrollingBelowTheTitleLeavesTheTitleRowsAlone) {
    Console console;
    SetWindow(console, 1, 2, 80, 2);
    WriteText(console, "Title");
    SetWindow(console, 1, 4, 80, 25);
    for (int line = 1; line <= 30; ++line) {
        WriteLine(console, "line " + std::to_string(line));
    }
    EXPECT_EQ(ScreenRowText(console, 2), "Title" + std::string(75, ' '));
    EXPECT_EQ(ScreenRowText(console, 3), std::string(80, ' '));
    EXPECT_EQ(ScreenRowText(console, 4).substr(0, 8), "line 10 ");
    EXPECT_EQ(ScreenRowText(console, 24).substr(0, 8), "line 30 ");
    EXPECT_EQ(ScreenRowText(console, 25), std::string(80, ' '));
    EXPECT_EQ(console.cursor_row, 25);
    EXPECT_EQ(console.cursor_column, 1);
}

TEST(ConsoleScreen, AFullRowMovesTheCursorOnAtOnce) {
    Console console;
    SetWindow(console, 1, 4, 80, 25);
    // The 80th character already takes the cursor to row 5, so the line end that follows moves it
    // on to row 6.
    WriteLine(console, std::string(80, 'x'));
    WriteText(console, "next");
    EXPECT_EQ(ScreenRowText(console, 4), std::string(80, 'x'));
    EXPECT_EQ(ScreenRowText(console, 5), std::string(80, ' '));  // the line end's own row
    EXPECT_EQ(ScreenRowText(console, 6).substr(0, 5), "next ");
}

TEST(ConsoleScreen, TheLastCellOfTheWindowScrollsAtOnce) {
    Console console;
    SetWindow(console, 1, 24, 80, 25);
    // The last "b" fills the bottom right cell and scrolls without waiting for another character.
    // Were the scroll put off until the next write, row 24 would still hold the "a"s.
    WriteText(console, std::string(80, 'a') + std::string(80, 'b'));
    EXPECT_EQ(ScreenRowText(console, 24), std::string(80, 'b'));
    EXPECT_EQ(ScreenRowText(console, 25), std::string(80, ' '));
    EXPECT_EQ(console.cursor_row, 25);
    EXPECT_EQ(console.cursor_column, 1);
}

TEST(ConsoleScreen, ControlBytes) {
    struct Case {
        const char* written;
        // Rows 5 and 6 of the screen as seen from the window's left edge, without the trailing
        // blanks that the check pads on.
        const char* row_one;
        const char* row_two;
    };
    // Carriage return goes to the window's left edge, column 11 here, and keeps the row. Line feed
    // goes down and keeps the column, hence the two blanks before "cd". Backspace moves without
    // erasing, so the "b" survives in "Xb". Tab and escape have no control effect and take a cell
    // like other characters.
    const Case cases[] = {
        {"ab\rX", "Xb", ""},
        {"ab\ncd", "ab", "  cd"},
        {"ab\r\ncd", "ab", "cd"},
        {"ab\b\bX", "Xb", ""},
        {"\b\b\bA", "A", ""},  // never past the window's left edge
        {"a\ab", "ab", ""},    // the bell takes no cell
        {"\x01\t\x1b", "\x01\t\x1b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Console console;
        FillScreen(console, '.');
        SetWindow(console, 11, 5, 30, 10);
        ClearWindow(console);
        WriteText(console, c.written);
        const std::string blanks(20, ' ');
        EXPECT_EQ(ScreenRowText(console, 5),
                  Dots(10) + (c.row_one + blanks).substr(0, 20) + Dots(50));
        EXPECT_EQ(ScreenRowText(console, 6),
                  Dots(10) + (c.row_two + blanks).substr(0, 20) + Dots(50));
    }
}

TEST(ConsoleScreen, WritingAndClearingUseTheCurrentAttribute) {
    Console console;
    SetWindow(console, 1, 2, 3, 3);
    console.text_attribute = 0x1E;
    ClearWindow(console);
    console.text_attribute = 0x4F;
    WriteText(console, "abcd");  // fills row 2, "d" on row 3
    console.text_attribute = 0x70;
    WriteText(console, "ef");  // wraps from row 3: the window scrolls, new row in 0x70

    EXPECT_EQ(CellAt(console, 1, 1).attribute, kLightGreyOnBlack);
    EXPECT_EQ(CellAt(console, 4, 2).attribute, kLightGreyOnBlack);
    EXPECT_EQ(ScreenRowText(console, 2).substr(0, 3), "def");
    // Scrolling carries each cell's attribute along with its character: "d" keeps 0x4F from its
    // own write, while "e" beside it has 0x70. Only the blank row that scrolls in takes the
    // attribute current at that moment.
    EXPECT_EQ(CellAt(console, 1, 2).attribute, 0x4F);
    EXPECT_EQ(CellAt(console, 2, 2).attribute, 0x70);
    EXPECT_EQ(CellAt(console, 1, 3).character, ' ');
    EXPECT_EQ(CellAt(console, 1, 3).attribute, 0x70);
}

TEST(ConsoleScreen, SetWindowIgnoresReversedAndOffScreenRectangles) {
    struct Case {
        int left, top, right, bottom;
    };
    // The first four each put one edge just outside the 80 by 25 screen; the last two have left
    // past right and top past bottom by one.
    const Case refused[] = {
        {0, 4, 80, 25}, {1, 0, 80, 25},  {1, 4, 81, 25},
        {1, 4, 80, 26}, {30, 4, 29, 25}, {1, 10, 80, 9},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                     std::to_string(c.right) + "," + std::to_string(c.bottom));
        Console console;
        SetWindow(console, 1, 4, 80, 25);
        // Moves the cursor off the window's corner, so that a refused call which still homed the
        // cursor would be noticed.
        WriteText(console, "abc");
        SetWindow(console, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(console.window.top, 4);
        EXPECT_EQ(console.window.bottom, 25);
        EXPECT_EQ(console.cursor_column, 4);
        EXPECT_EQ(console.cursor_row, 4);
    }
    Console console;
    // Equal edges are not reversed: a single cell is the smallest window accepted, and the cursor
    // goes to it.
    SetWindow(console, 5, 6, 5, 6);
    EXPECT_EQ(console.cursor_column, 5);
    EXPECT_EQ(console.cursor_row, 6);
    WriteText(console, "ab");  // a one-cell window: each character scrolls it
    EXPECT_EQ(CellAt(console, 5, 6).character, ' ');
}

TEST(ConsoleScreen, WriteNumberRightAlignsInTheWidth) {
    struct Case {
        long long value;
        int width;
        const char* shown;
    };
    // The width is a minimum that counts the sign: -7 in 3 gets one blank, while 12345 in 2 is
    // shown whole. LLONG_MIN has no positive counterpart in long long, so code that negates the
    // value before taking its digits would overflow.
    const Case cases[] = {
        {0, 0, "0"},       {42, 5, "   42"},    {-7, 3, " -7"},
        {-120, 4, "-120"}, {12345, 2, "12345"}, {LLONG_MIN, 0, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Console console;
        WriteNumber(console, c.value, c.width);
        // The bar marks where the number ended, so a blank written after it would fail the
        // comparison.
        WriteText(console, "|");
        EXPECT_EQ(ScreenRowText(console, 1).substr(0, std::string(c.shown).size() + 1),
                  std::string(c.shown) + "|");
    }
}

TEST(ConsoleScreen, ScreenDumpShowsGlyphsThenAttributes) {
    Console console;
    WriteText(console, "\xC9\xCD\xBB ok  ");
    SetWindow(console, 1, 25, 80, 25);
    console.text_attribute = 0x1E;
    WriteText(console, "A");

    const std::string dump = ScreenDump(console);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < dump.size()) {
        const std::size_t end = dump.find('\n', start);
        // Every line of the dump, the last included, must end in a line feed; stopping here also
        // keeps the loop from running on with npos.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    // A line of glyphs per row, then a line of attributes per row, two hex digits a cell.
    constexpr std::size_t kRows = kScreenRows;
    ASSERT_EQ(lines.size(), 2 * kRows);
    // Glyph lines lose their trailing blanks, so an empty row gives an empty line. Attribute lines
    // are never shortened and keep two digits for each column.
    EXPECT_EQ(lines[0], "╔═╗ ok");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[kRows - 1], "A");
    EXPECT_EQ(lines[kRows], Repeated("07", kScreenColumns));
    EXPECT_EQ(lines[2 * kRows - 1].substr(0, 4), "1e07");
    EXPECT_EQ(lines[2 * kRows - 1].size(), 2u * kScreenColumns);
}
