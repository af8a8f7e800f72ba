/*
 * Checks the front end that turns the DOS-style console into plain text streams. Tests feed typed
 * UTF-8 text, write and read through the Console calls, and compare the transcript, which holds
 * output and echoed input in order. Strings on the program's side are code page 437 bytes, those
 * on the stream side UTF-8. The last tests cover how reading ends, by end of input or by a break.
 */
#include "platform/screen/stream_front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/program_end.h"
#include "support/string_line_streams.h"
#include "support/typed_console.h"

namespace {

// Throws the lines away and leaves the endless loop through the ProgramEnd exception, whose exit
// status is the result.
int ReadUntilTheProgramEnds(Console& console) {
    try {
        for (;;) {
            ReadLine(console, kTypedLineLimit);
        }
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
}

// Shared by the tests through a function without parameters, so a test sets it to false before use
// and again afterwards, lest a break leak into the next one.
bool break_signalled_in_test = false;

bool BreakSignalledInTest() {
    return break_signalled_in_test;
}

}  // namespace

TEST(StreamFrontEnd, TranscriptKeepsTheTextWrittenAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::string transcript;
    };
    // A line feed alone ends a line and a carriage return is dropped, so a CR LF pair gives one
    // line end even when split between writes, and "ab\rcd\r" gives "abcd" without overwriting.
    const Case cases[] = {
        {"line ends split across writes", {"one", "\r", "\n", "two\r\n"}, "one\ntwo\n"},
        {"a lone line feed", {"a\nb"}, "a\nb"},
        {"a lone carriage return", {"ab\rcd\r"}, "abcd"},
        {"bell and backspace", {"a\a\bb"}, "ab"},
        {"other control bytes as glyphs", {"\x01\x1b\t\x7f"}, "☺←○⌂"},
        {"code page 437", {"\xC9\xCD\xBB \x81"}, "╔═╗ ü"},
        {"no break where the screen wraps", {std::string(100, 'x')}, std::string(100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedConsole typed("");
        for (const std::string& write : c.writes) {
            WriteText(typed.console, write);
        }
        EXPECT_EQ(typed.Transcript(), c.transcript);
    }
}

TEST(StreamFrontEnd, ColoursClearingAndLinesWrittenLeaveOnlyTheirText) {
    TypedConsole typed("");
    WriteLine(typed.console, "Title");
    typed.console.text_attribute = 0x1E;
    SetWindow(typed.console, 1, 4, 80, 25);
    ClearWindow(typed.console);
    WriteText(typed.console, "Value ");
    // The number is padded on the left to four places: "Value " and "  -5" make three spaces
    // before the minus sign. Colour, window and clearing add nothing.
    WriteNumber(typed.console, -5, 4);
    WriteLine(typed.console);
    FlushOutput(typed.console);
    EXPECT_EQ(typed.Transcript(), "Title\nValue   -5\n");
}

TEST(StreamFrontEnd, TypedLinesAreEchoedAfterThePrompt) {
    TypedConsole typed("q\r\n\nJürgen ☺€\tx\nlast");
    WriteText(typed.console, "Choice: ");
    EXPECT_EQ(ReadLine(typed.console, 79), "q");
    WriteText(typed.console, "Empty: ");
    EXPECT_EQ(ReadLine(typed.console, 79), "");
    WriteText(typed.console, "Name: ");
    // The smiley, the euro sign and the tab are dropped from both the line and its echo, while the
    // u with two dots becomes byte 0x81.
    EXPECT_EQ(ReadLine(typed.console, 79), "J\x81rgen x");
    WriteLine(typed.console, "Thanks");
    // Input that stops without a line end still counts as a line. The limit of 3 shortens what is
    // returned, not the echo, which shows "last".
    EXPECT_EQ(ReadLine(typed.console, 3), "las");
    EXPECT_EQ(typed.Transcript(), "Choice: q\nEmpty: \nName: Jürgen x\nThanks\nlast\n");
}

TEST(StreamFrontEnd, TheHouseGlyphIsTypedWhileTheDeleteControlIsDropped) {
    // The literal is split because a hex escape takes every hex digit that follows, and the "c"
    // would become part of it. The expected value is split for the same reason.
    TypedConsole typed(
        "a⌂b\x7F"
        "c\n");
    EXPECT_EQ(ReadLine(typed.console, 79),
              "a\x7F"
              "bc");
    EXPECT_EQ(typed.Transcript(), "a⌂bc\n");
}

TEST(StreamFrontEnd, TheEndOfInputEndsWith255WritingNothing) {
    TypedConsole typed("one\n");
    WriteText(typed.console, "First: ");
    ReadLine(typed.console, 79);
    WriteText(typed.console, "Second: ");
    EXPECT_EQ(ReadUntilTheProgramEnds(typed.console), 255);
    EXPECT_EQ(typed.Transcript(), "First: one\nSecond: ");
}

TEST(StreamFrontEnd, ABreakEndsWithCaretC) {
    StringLineStreams streams("typed\nnever read\n");
    StreamFrontEnd front_end(streams, BreakSignalledInTest);
    Console console;
    console.front_end = &front_end;
    break_signalled_in_test = false;

    WriteText(console, "First: ");
    EXPECT_EQ(ReadLine(console, 79), "typed");
    WriteText(console, "Second: ");
    // Raised while a line is still waiting: the break must win over it, so "never read" stays out
    // of the transcript.
    break_signalled_in_test = true;
    EXPECT_EQ(ReadUntilTheProgramEnds(console), 255);
    break_signalled_in_test = false;
    EXPECT_EQ(streams.Written(), "First: typed\nSecond: ^C\n");
}

TEST(StreamFrontEnd, ABreakThatCutTheInputShortIsABreak) {
    StringLineStreams streams("");
    StreamFrontEnd front_end(streams, BreakSignalledInTest);
    Console console;
    console.front_end = &front_end;
    break_signalled_in_test = false;
    WriteText(console, "Choice: ");
    break_signalled_in_test = true;
    // With no input left, the break flag decides between the two keys: a break while it is set,
    // the end of input once it is cleared.
    EXPECT_EQ(front_end.ReadKey(console), kKeyBreak);
    break_signalled_in_test = false;
    EXPECT_EQ(front_end.ReadKey(console), kKeyEndOfInput);
}
