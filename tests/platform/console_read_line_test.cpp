/*
 * Checks line input on the console: editing keys, the echo on the screen, the length limits, and
 * how a break or the end of input ends the program. A scripted front end feeds keys to ReadLine
 * and records what comes back. Text written by the program goes to the transcript, while a typed
 * line is reported once, through EchoLine, after Enter; its characters otherwise show only in the
 * screen model. The program ends by a ProgramEnd exception, which a helper turns into a value to
 * compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/console.h"
#include "platform/screen/front_end.h"
#include "platform/screen/program_end.h"

namespace {

// Hands out the given keys, then the end of input, and records what reaches it.
struct ScriptedFrontEnd : FrontEnd {
    void Transcribe(std::string_view bytes) override {
        transcribed.append(bytes);
    }
    void EchoLine(std::string_view line) override {
        echoed.emplace_back(line);
    }
    void Present(const Console&) override {
        ++presents;
    }
    int ReadKey(const Console&) override {
        // next_key counts the keys handed out and stops at the end, so further calls keep giving
        // the end of input.
        return next_key < keys.size() ? keys[next_key++] : kKeyEndOfInput;
    }
    bool BreakPending() override {
        return break_pending;
    }
    void Finish(const Console&) override {}

    std::vector<int> keys;
    std::size_t next_key = 0;
    bool break_pending = false;
    std::string transcribed;
    std::vector<std::string> echoed;
    int presents = 0;
};

std::vector<int> KeysOf(const std::string& typed) {
    std::vector<int> keys;
    for (const char byte : typed) {
        // The cast keeps bytes above 127 positive where char is signed; a negative value would not
        // be the key for that byte.
        keys.push_back(static_cast<unsigned char>(byte));
    }
    return keys;
}

// The console points at the front end beside it, so an object must not be copied: the copy's
// console would still use the original's front end.
struct ScriptedConsole {
    explicit ScriptedConsole(std::vector<int> keys) {
        front_end.keys = std::move(keys);
        console.front_end = &front_end;
    }
    ScriptedFrontEnd front_end;
    Console console;
};

// How reading a line ended the program; a status of -1 when it did not.
ProgramEnd ProgramEndOf(Console& console) {
    try {
        ReadLine(console, kTypedLineLimit);
    } catch (const ProgramEnd& end) {
        return end;
    }
    // -1 can't be mistaken for a real ending, since a break and the end of input both give 255.
    return {-1, false};
}

int ProgramEndStatus(Console& console) {
    return ProgramEndOf(console).exit_status;
}

}  // namespace

TEST(ConsoleReadLine, EchoesIntoTheModelOnlyAndEndsTheRow) {
    ScriptedConsole scripted(KeysOf("ab\r"));
    WriteText(scripted.console, "Name: ");
    const int presents_before = scripted.front_end.presents;

    EXPECT_EQ(ReadLine(scripted.console, 79), "ab");
    EXPECT_GT(scripted.front_end.presents, presents_before);  // the prompt was flushed
    EXPECT_EQ(ScreenRowText(scripted.console, 1).substr(0, 9), "Name: ab ");
    // The typed "ab" is missing from the transcript on purpose; it arrives through EchoLine
    // instead.
    EXPECT_EQ(scripted.front_end.transcribed, "Name: ");
    EXPECT_EQ(scripted.front_end.echoed, std::vector<std::string>{"ab"});
    EXPECT_EQ(scripted.console.cursor_column, 1);
    EXPECT_EQ(scripted.console.cursor_row, 2);
}

TEST(ConsoleReadLine, EditingKeys) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* line;
    };
    // Backspace on an empty line does nothing, and escape drops what was typed so far. Codes below
    // 32 without an editing meaning are skipped, while 128 to 255 are kept as characters.
    const Case cases[] = {
        {"backspace", {'a', 'b', kKeyBackspace, 'c', kKeyEnter}, "ac"},
        {"backspace on an empty line", {kKeyBackspace, kKeyBackspace, 'x', kKeyEnter}, "x"},
        {"escape", {'a', 'b', kKeyEscape, 'c', kKeyEnter}, "c"},
        {"control codes", {1, 9, 31, 'a', 0, kKeyIgnored, 'b', kKeyEnter}, "ab"},
        {"high bytes", {128, 255, kKeyEnter}, "\x80\xFF"},
        {"empty", {kKeyEnter}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole scripted(c.keys);
        WriteText(scripted.console, "P>");
        EXPECT_EQ(ReadLine(scripted.console, 79), c.line);
        // Padded with blanks to the full 80 columns, so a character that was deleted from the line
        // but left on the screen fails the comparison.
        const std::string shown = std::string("P>") + c.line + std::string(80, ' ');
        EXPECT_EQ(ScreenRowText(scripted.console, 1), shown.substr(0, 80));
    }
}

TEST(ConsoleReadLine, KeepsAtMost126CharactersAndGivesTheCapacity) {
    // Four keys more than the 126 that are kept. The surplus is ignored, but Enter must still end
    // the line.
    std::vector<int> keys(130, 'x');
    keys.push_back(kKeyEnter);
    ScriptedConsole scripted(keys);
    // The capacity cuts only the returned text. The echo has all 126 characters, 80 on the first
    // row and 46 on the second.
    EXPECT_EQ(ReadLine(scripted.console, 79), std::string(79, 'x'));
    EXPECT_EQ(scripted.front_end.echoed, std::vector<std::string>{std::string(126, 'x')});
    EXPECT_EQ(ScreenRowText(scripted.console, 2), std::string(46, 'x') + std::string(34, ' '));
    EXPECT_EQ(scripted.console.cursor_row, 3);

    ScriptedConsole widest(keys);
    EXPECT_EQ(ReadLine(widest.console, 255), std::string(126, 'x'));
}

TEST(ConsoleReadLine, BackspaceTakesBackAnEchoThatWrapped) {
    ScriptedConsole scripted({'a', 'b', kKeyBackspace, kKeyBackspace, 'c', kKeyEnter});
    // A window of 20 columns, 11 to 30. The 19 dashes leave one free cell, so a takes column 30
    // and b wraps to row 6. Two backspaces must lead back to row 5, where c takes the cell of a.
    SetWindow(scripted.console, 11, 5, 30, 10);
    WriteText(scripted.console, std::string(19, '-'));
    EXPECT_EQ(ReadLine(scripted.console, 79), "c");
    EXPECT_EQ(ScreenRowText(scripted.console, 5).substr(10, 20), std::string(19, '-') + "c");
    EXPECT_EQ(ScreenRowText(scripted.console, 6), std::string(80, ' '));
    // After c in the last column the cursor has already wrapped to row 6, so Enter takes it to row
    // 7.
    EXPECT_EQ(scripted.console.cursor_row, 7);
    EXPECT_EQ(scripted.console.cursor_column, 11);
}

TEST(ConsoleReadLine, EnterOnTheBottomRowScrollsTheWindow) {
    ScriptedConsole scripted(KeysOf("yes\r"));
    SetWindow(scripted.console, 1, 4, 80, 25);
    // 21 lines from row 4 bring the cursor to row 25, the window's last row, where Enter has to
    // scroll instead of moving down.
    for (int line = 0; line < 21; ++line) {
        WriteLine(scripted.console, "filler");
    }
    WriteText(scripted.console, "Sure? ");
    EXPECT_EQ(scripted.console.cursor_row, 25);
    ReadLine(scripted.console, 79);
    EXPECT_EQ(ScreenRowText(scripted.console, 24).substr(0, 10), "Sure? yes ");
    EXPECT_EQ(scripted.console.cursor_row, 25);
    EXPECT_EQ(scripted.console.cursor_column, 1);
}

TEST(ConsoleReadLine, ReadChoiceCharGivesTheFirstCharacterOr13) {
    struct Case {
        const char* typed;
        std::uint8_t choice;
    };
    // An empty line gives 13, the code of Enter. Letter case is kept, and a leading blank counts
    // as the choice.
    const Case cases[] = {{"\r", 13}, {"q\r", 'q'}, {"Yes\r", 'Y'}, {" x\r", ' '}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedConsole scripted(KeysOf(c.typed));
        EXPECT_EQ(ReadChoiceChar(scripted.console), c.choice);
    }
}

TEST(ConsoleReadLine, TheBreakKeyShowsCaretCAndEndsWith255) {
    ScriptedConsole scripted({'a', kKeyBreak, 'b', kKeyEnter});
    WriteText(scripted.console, "Choice: ");
    const ProgramEnd end = ProgramEndOf(scripted.console);
    EXPECT_EQ(end.exit_status, 255);
    EXPECT_FALSE(end.end_of_input);
    // The a typed before the break stays out of the transcript but is on the screen, and no line
    // is echoed because Enter was never reached.
    EXPECT_EQ(scripted.front_end.transcribed, "Choice: ^C\r\n");
    EXPECT_EQ(ScreenRowText(scripted.console, 1).substr(0, 12), "Choice: a^C ");
    EXPECT_TRUE(scripted.front_end.echoed.empty());
    EXPECT_EQ(scripted.console.cursor_row, 2);
}

TEST(ConsoleReadLine, APendingBreakIsNoticedAtOutputAndAtInput) {
    ScriptedConsole at_output({});
    at_output.front_end.break_pending = true;
    EXPECT_THROW(WriteText(at_output.console, "hello"), ProgramEnd);
    EXPECT_EQ(at_output.front_end.transcribed, "^C\r\n");

    ScriptedConsole at_flush({});
    at_flush.front_end.break_pending = true;
    EXPECT_THROW(FlushOutput(at_flush.console), ProgramEnd);
    EXPECT_EQ(at_flush.front_end.transcribed, "^C\r\n");

    ScriptedConsole at_key(KeysOf("ab\r"));
    WriteText(at_key.console, "? ");
    // Set only after the prompt is written; a break pending earlier would already end the program
    // in WriteText.
    at_key.front_end.break_pending = true;
    EXPECT_EQ(ProgramEndStatus(at_key.console), 255);
    EXPECT_EQ(at_key.front_end.transcribed, "? ^C\r\n");
    // The break is noticed before a key is taken, so none of the waiting input is used up.
    EXPECT_EQ(at_key.front_end.next_key, 0u);
}

TEST(ConsoleReadLine, TheEndOfInputEndsWith255WritingNothing) {
    ScriptedConsole scripted(KeysOf("ab"));
    WriteText(scripted.console, "Name: ");
    const ProgramEnd end = ProgramEndOf(scripted.console);
    EXPECT_EQ(end.exit_status, 255);
    // The status is 255 as for a break, so this flag is what tells the two apart. The unfinished
    // "ab" is dropped without an echo.
    EXPECT_TRUE(end.end_of_input);
    EXPECT_EQ(scripted.front_end.transcribed, "Name: ");
    EXPECT_TRUE(scripted.front_end.echoed.empty());
}

TEST(ConsoleReadLine, WithoutAFrontEndOutputReachesTheModelAndReadingEnds) {
    // No front end is attached. Writing and flushing must cope with that, and reading has no
    // source of keys, so it ends the program at once.
    Console console;
    WriteLine(console, "shown");
    FlushOutput(console);
    EXPECT_EQ(ScreenRowText(console, 1).substr(0, 6), "shown ");
    EXPECT_EQ(ProgramEndStatus(console), 255);
}
