/*
 * Exercises the colour dialogue in three steps: reading one typed number, prompting for one colour
 * value, and the whole dialogue, which draws a chart and then asks for eight colours. The console
 * tests supply their typed lines in advance, then judge the returned value, the transcript, the
 * screen cells or the main image bytes. The dialogue tests start from a demo main image, whose
 * colour table gives the values in the brackets and takes the new ones. Typed lines must hold an
 * accepted answer or an empty line for each prompt, because a refused line does not move the
 * dialogue on.
 */
#include "dialogs/colour_dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "demo_installation.h"
#include "install/main_image.h"
#include "support/dialogue_transcripts.h"
#include "support/typed_console.h"

namespace {

// Among the cases only the bit pattern $80000000, with or without a minus sign, gives kLeast; the
// decimal spelling of that number is refused.
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kGreatest = std::numeric_limits<std::int32_t>::max();

// Fills the main image alone, because the colour table lies inside its bytes, at
// kColourTableOffset.
InstallationState DemoState() {
    InstallationState state;
    state.main_image.bytes = MakeDemoMainImage(DemoOptions{});
    return state;
}

// The accepted form is blanks, one optional sign, an optional dollar sign and at least one digit,
// in that order and with nothing after the digits. The sign is applied to the 32-bit value the
// digits give: $FFFFFFFF is -1, so -$FFFFFFFF is 1, while -$80000000 stays kLeast because its
// positive counterpart does not fit.
TEST(ParseColourNumber, AcceptsDecimalAndDollarHexadecimalWithinThirtyTwoBits) {
    struct Case {
        const char* line;
        // An empty optional marks a refused line, which keeps it apart from a valid 0.
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"12", 12},
        {" 12", 12},
        {"    12", 12},
        {"+12", 12},
        {"-1", -1},
        {"-0", 0},
        {"  -7", -7},
        {"256", 256},
        {"300", 300},
        {"007", 7},
        {"2147483647", kGreatest},
        {"-2147483647", -kGreatest},
        {"00000000002147483647", kGreatest},  // leading zeros do not count against the range
        {"$1F", 31},
        {"$1f", 31},
        {"$aBcD", 0xABCD},
        {"+$10", 16},
        {"-$10", -16},
        {"$0", 0},
        {"$7FFFFFFF", kGreatest},
        {"$80000000", kLeast},  // bit 31 set counts as negative
        {"-$80000000", kLeast},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$0000000001", 1},
        {"$00000000FFFFFFFF", -1},
        {" $12", 18},
        // Refused lines.
        {"", std::nullopt},
        {" ", std::nullopt},
        {"   ", std::nullopt},
        {"12 ", std::nullopt},
        {" 12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"+$", std::nullopt},
        {"-$", std::nullopt},
        {"- 5", std::nullopt},
        {"+ 5", std::nullopt},
        {"$ 1F", std::nullopt},
        {"$-10", std::nullopt},
        {"$+10", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"$$1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", std::nullopt},  // the range is judged before the sign
        {"4294967295", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$100000000", std::nullopt},
        {"-$100000000", std::nullopt},
        {"$FFFFFFFFF", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"1F", std::nullopt},
        {"$1G", std::nullopt},
        {"1.0", std::nullopt},
        {"\t12", std::nullopt},  // only the space is a blank
        {"12\t", std::nullopt},
        {"a", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        EXPECT_EQ(ParseColourNumber(c.line), c.value);
    }
}

TEST(PromptColourValue, StoresTheLowEightBitsOrKeepsTheValueOnAnEmptyLine) {
    struct Case {
        const char* typed;
        std::uint8_t stored;
    };
    // Each prompt starts from the value 7, which only the empty line returns. The others are cut
    // to their low byte: 300 is 256 + 44 and gives 44, and -$10 is -16 and gives 240.
    const Case cases[] = {
        {"\n", 7},
        {"12\n", 12},
        {"+12\n", 12},
        {"-1\n", 255},
        {"256\n", 0},
        {"300\n", 44},
        {"200\n", 200},
        {"$1F\n", 31},
        {"$1f\n", 31},
        {"-$10\n", 240},
        {"$FFFFFFFF\n", 255},
        {"2147483647\n", 255},
        {"$0000000001\n", 1},
        {" 12\n", 12},
        {"-$80000000\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypedConsole typed(c.typed);
        EXPECT_EQ(PromptColourValue(typed.console, 7), c.stored);
    }
}

TEST(PromptColourValue, ReadsRefusedLinesAgainWithoutAMessageOrAnotherPrompt) {
    // Seven refused lines come before 44. The 99 after it must stay unread, so it is missing from
    // the transcript; reading stops at the first accepted line.
    TypedConsole typed(" \n12 \n2147483648\n-2147483648\n$100000000\n- 5\n0x10\n44\n99\n");
    // The caller writes the label; the prompt itself adds only the bracketed value and the colon.
    WriteText(typed.console, "Enter the color of the normal text");
    EXPECT_EQ(PromptColourValue(typed.console, 7), 44);
    // The first refused line is a single blank, echoed after the colon.
    EXPECT_EQ(typed.Transcript(),
              "Enter the color of the normal text [7] : \n"
              "12 \n"
              R"(2147483648
-2147483648
$100000000
- 5
0x10
44
)");
}

TEST(PromptColourValue, LeavesTheCursorRightAfterTheColon) {
    TypedConsole typed("12\n");
    WriteText(typed.console, "Enter the color of the normal text");
    EXPECT_EQ(PromptColourValue(typed.console, 7), 12);

    // The typed answer is echoed where the cursor stood.
    EXPECT_EQ(ScreenRowText(typed.console, 1).substr(0, 42),
              "Enter the color of the normal text [7] :12");
}

TEST(ColourDialogue, WritesTheChartThenAsksTheEightColoursInTableOrder) {
    InstallationState state = DemoState();
    // A value above the chart, in the last colour, shows in the brackets.
    state.main_image.bytes[kColourTableOffset + 7] = 200;
    // Copied after the 200 is stored, so the later comparison counts only what the dialogue itself
    // changes.
    const std::vector<std::uint8_t> before = state.main_image.bytes;
    // Nine lines answer eight prompts, because x is refused and 5 then answers the same prompt.
    TypedConsole typed("1\n\n3\n\nx\n5\n\n\n$FF\n");

    ColourDialogue(typed.console, state);

    EXPECT_EQ(typed.Transcript(),
              ColourChartTranscript() + R"(Enter the color of the normal text [30] :1
Enter the color of the selected text [112] :
Enter the color of the commands on the second line [48] :3
Enter the color of the selected commands on the second line [15] :
Enter the color of the bright text [31] :x
5
Enter the color of the window border [79] :
Enter the color of the text in a window [47] :
Enter the color of the selected text in a window [200] :$FF
)");
    // Entries 1, 3, 5 and 6 got empty lines and keep their old bytes. Comparing the whole image
    // also catches a write beside the table.
    std::vector<std::uint8_t> expected = before;
    expected[kColourTableOffset + 0] = 1;
    expected[kColourTableOffset + 2] = 3;
    expected[kColourTableOffset + 4] = 5;
    expected[kColourTableOffset + 7] = 255;
    EXPECT_EQ(state.main_image.bytes, expected);  // nothing outside the colour table changes
}

TEST(ColourDialogue, DrawsEveryChartCellInTheColoursItNamesAndEndsInAttributeSeven) {
    InstallationState state = DemoState();
    // Eight empty lines get the dialogue through its prompts without changing a colour.
    TypedConsole typed("\n\n\n\n\n\n\n\n");
    typed.console.text_attribute = 0x4E;  // whatever was in force before the chart

    ColourDialogue(typed.console, state);

    for (int row = 0; row < kChartRows; ++row) {
        SCOPED_TRACE("chart row " + std::to_string(row));
        const std::string text = ScreenRowText(typed.console, row + 1);
        EXPECT_EQ(text.substr(0, kChartWidth), ColourChartRow(row));
        // To the right of the chart the row must hold nothing but blanks.
        EXPECT_EQ(text.find_first_not_of(' ', kChartWidth), std::string::npos);
        for (int column = 1; column <= kChartWidth; ++column) {
            // Each attribute covers three columns and each row starts 16 higher than the one
            // above: row 2, column 7 gives 32 + 6 / 3 = 34.
            const int attribute = 16 * row + (column - 1) / 3;
            EXPECT_EQ(CellAt(typed.console, column, row + 1).attribute, attribute)
                << "column " << column;
        }
    }
    EXPECT_EQ(typed.console.text_attribute, kLightGreyOnBlack);
    // The first prompt stands directly below the chart, and its full width is checked so that no
    // chart colour runs on into it.
    for (int column = 1; column <= kScreenColumns; ++column) {
        EXPECT_EQ(CellAt(typed.console, column, kChartRows + 1).attribute, kLightGreyOnBlack)
            << "first prompt, column " << column;
    }
}

TEST(ColourDialogue, EndsEachChartRowWhileTheRowsLastAttributeIsInForce) {
    InstallationState state = DemoState();
    TypedConsole typed("\n\n\n\n\n\n\n\n");
    typed.console.cursor_row = kScreenRows;  // every line end scrolls the screen

    ColourDialogue(typed.console, state);

    // Eight chart rows and eight prompts scrolled the screen 16 times, so chart row r
    // stands on screen row 9 + r; the rest of each row is blank in the colours of
    // the line end that brought it in.
    for (int row = 1; row < kChartRows; ++row) {
        // Row 0 is left out because it is drawn on the row where the cursor already stood, which
        // no chart line end brought in.
        SCOPED_TRACE("chart row " + std::to_string(row));
        // Three characters are enough to show that this is the expected chart row before its
        // colours are judged.
        EXPECT_EQ(ScreenRowText(typed.console, 9 + row).substr(0, 3),
                  ColourChartRow(row).substr(0, 3));
        for (int column = kChartWidth + 1; column <= kScreenColumns; ++column) {
            // The previous row's last attribute fills the new row: for row 3 that is 16 * 2 + 15 =
            // 47.
            EXPECT_EQ(CellAt(typed.console, column, 9 + row).attribute, 16 * (row - 1) + 15)
                << "column " << column;
        }
    }
    // Screen row 17 holds the first prompt. The line end of chart row 7 brought it in, so its
    // blank right edge has 16 * 7 + 15 = 127.
    EXPECT_EQ(CellAt(typed.console, kScreenColumns, 17).attribute, 127);
}

}  // namespace
