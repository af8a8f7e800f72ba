/*
 * Checks the dialogue that shows the display settings, asks five questions and packs the answers
 * into one byte. The launcher holds the loaded byte, from which a visit takes its settings and the
 * answers in brackets, while working_display_options receives the result. Bit 0 means four
 * columns, bits 1 to 3 hold the sort order, bit 4 shows time, bit 5 shows hidden files and bit 6
 * leaves the directory unpreserved; bit 7 is dropped. An empty answer keeps its setting, and a
 * refused one is read again in silence.
 */
#include "dialogs/display_options_dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "demo_installation.h"
#include "support/dialogue_transcripts.h"
#include "support/typed_console.h"

namespace {

// Puts the same byte in the launcher and in the working copy, so a test can tell later which of
// the two the dialogue read or changed.
InstallationState StateLoadedWith(std::uint8_t display_options) {
    InstallationState state;
    state.launcher.bytes = MakeDemoLauncher({.display_options = display_options});
    state.working_display_options = display_options;
    return state;
}

// Runs a single visit on a fresh state, so no case depends on the one before it. The typed lines
// must carry the visit through all five questions.
std::uint8_t ComposedAfter(std::uint8_t loaded, const std::string& typed_lines) {
    InstallationState state = StateLoadedWith(loaded);
    TypedConsole typed(typed_lines);
    DisplayOptionsDialogue(typed.console, state);
    return state.working_display_options;
}

// Prompts end in "] " and the typed line is echoed right after, so the lines of
// an empty answer end in a blank.
TEST(DisplayOptionsDialogue, ShowsTheLoadedSettingsAndTheFivePromptsWithTheirCurrentAnswers) {
    // 0x25 is 0x20 for hidden files, 2 * 2 for sort order 2 and 1 for four columns. Bits 4 and 6
    // are clear, hence attributes and a preserved directory.
    InstallationState state = StateLoadedWith(0x25);
    TypedConsole typed("\n\n\n\n\n");

    DisplayOptionsDialogue(typed.console, state);

    EXPECT_EQ(typed.Transcript(), std::string(kDemoDisplaySettingsTranscript) +
                                      "Make your choice [2] \n"
                                      "\n"
                                      "Do you want to start up in 2 or in 4 column display\n"
                                      "Enter 2 or 4 [4] \n"
                                      "\n"
                                      "Do you want to start up with hidden files displayed or not\n"
                                      "Enter y or n [y] \n"
                                      "\n"
                                      "Do you want to see time or attributes as standard when in\n"
                                      "2 column display? enter t or a [a] \n"
                                      "\n"
                                      "Do you want to preserve the directory on start-up ?\n"
                                      "Enter y or n [y] \n");
    // Five empty answers must rebuild exactly the byte that was loaded.
    EXPECT_EQ(state.working_display_options, 0x25);
}

TEST(DisplayOptionsDialogue, ShowsTheOtherSettingsAndBracketsOfTheOppositeBits) {
    // All four single-bit settings are the reverse of those in 0x25, and the sort order is 4: 0x40
    // + 0x10 + 4 * 2 = 0x58.
    InstallationState state = StateLoadedWith(0x58);  // not sorted, time, not preserved
    TypedConsole typed("\n\n\n\n\n");

    DisplayOptionsDialogue(typed.console, state);

    const std::string transcript = typed.Transcript();
    EXPECT_NE(transcript.find("Current settings are:\n\n"
                              "don't sort\n"
                              "2-column display\n"
                              "Don't display hidden files\n"
                              "Show time when in 2-column mode\n"
                              "Directory on start-up is not preserved\n\n\n"),
              std::string::npos)
        << transcript;
    // Two questions end in the same "Enter y or n [n]", so those two search texts reach into the
    // neighbouring words to tell the hidden files question from the directory one.
    for (const char* prompt : {"Make your choice [4] \n", "Enter 2 or 4 [2] \n",
                               "Enter y or n [n] \n\nDo you want to see", "enter t or a [t] \n",
                               "start-up ?\nEnter y or n [n] \n"}) {
        EXPECT_NE(transcript.find(prompt), std::string::npos) << prompt;
    }
}

TEST(DisplayOptionsDialogue, ComposesTheLoadedByteAndTheAnswers) {
    struct Case {
        const char* name;
        std::uint8_t loaded;
        const char* typed;
        std::uint8_t composed;
    };
    // The sort order is doubled to reach bits 1 to 3: answers 1, 4, Y, T and N give 2 + 1 + 0x20 +
    // 0x10 + 0x40 = 0x73. Orders 5 to 7 can be carried over by an empty answer but not typed. Only
    // the sort question goes by the first character, so 42 counts as 4; the other questions want
    // exactly one character, so "2 " and "yes" are refused.
    const Case cases[] = {
        {"every answer empty", 0x25, "\n\n\n\n\n", 0x25},
        {"bit 7 cleared", 0xA5, "\n\n\n\n\n", 0x25},
        {"every bit but 7 kept", 0xFF, "\n\n\n\n\n", 0x7F},
        {"sort order 6 carried", 0x0C, "\n\n\n\n\n", 0x0C},
        {"sort order 7 carried", 0x0E, "\n\n\n\n\n", 0x0E},
        {"sort order 5 and 6 are refused as answers", 0x0C, "5\n6\n\n\n\n\n\n", 0x0C},
        {"every bit set by the answers", 0x00, "4\n4\ny\nt\nn\n", 0x79},
        {"every bit cleared by the answers", 0x7F, "0\n2\nn\na\ny\n", 0x00},
        {"capital letters", 0x00, "1\n4\nY\nT\nN\n", 0x73},
        {"capital letters the other way", 0x7F, "3\n2\nN\nA\nY\n", 0x06},
        {"sort order judged by its first character", 0x00, "42\n\n\n\n\n", 0x08},
        {"sort order after refusals", 0x00, "5\n9\nx\n 1\n-1\n1\n\n\n\n\n", 0x02},
        {"directory n sets bit 6", 0x25, "\n\n\n\nn\n", 0x65},
        {"directory y clears bit 6", 0x65, "\n\n\n\ny\n", 0x25},
        {"columns 2 followed by a blank", 0x00, "\n2 \n24\n 4\n4\n\n\n\n", 0x01},
        {"yes is refused", 0x00, "\n\nyes\ny \ny\n\n\n", 0x20},
        {"time refused words", 0x00, "\n\n\ntime\nT\n\n", 0x10},
        {"no refused at the directory", 0x00, "\n\n\n\nno\nN\n", 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposedAfter(c.loaded, c.typed), c.composed);
    }
}

TEST(DisplayOptionsDialogue, ReadsRefusedAnswersAgainWithoutAMessageOrAnotherPrompt) {
    InstallationState state = StateLoadedWith(0x25);
    // The sort question refuses 7 and " 1" before it takes 3, and the column question refuses "2 "
    // and "yes" before it takes 2. The last three lines are empty and keep their settings.
    TypedConsole typed("7\n 1\n3\n2 \nyes\n2\n\n\n\n");

    DisplayOptionsDialogue(typed.console, state);

    const std::string transcript = typed.Transcript();
    EXPECT_NE(transcript.find("4: don't sort\n"
                              "\n"
                              "Make your choice [2] 7\n"
                              " 1\n"
                              "3\n"
                              "\n"
                              "Do you want to start up in 2 or in 4 column display\n"
                              "Enter 2 or 4 [4] 2 \n"
                              "yes\n"
                              "2\n"
                              "\n"
                              "Do you want to start up with hidden files displayed or not\n"),
              std::string::npos)
        << transcript;
    // Sort order 3 gives 6, the answer 2 clears bit 0, and the hidden files bit 0x20 is kept,
    // which makes 0x26.
    EXPECT_EQ(state.working_display_options, 0x26);
}

TEST(DisplayOptionsDialogue, ShowsNoSortLineForAMeaninglessSortOrder) {
    // 0x0C holds sort order 6, which has no text of its own.
    InstallationState state = StateLoadedWith(0x0C);
    TypedConsole typed("\n\n\n\n\n");

    DisplayOptionsDialogue(typed.console, state);

    const std::string transcript = typed.Transcript();
    // The heading is followed at once by the column line, which shows that the sort line is left
    // out altogether and not written empty.
    EXPECT_NE(transcript.find("Current settings are:\n\n2-column display\n"), std::string::npos)
        << transcript;
    // The bracket still shows the number, so an empty answer can carry it over.
    EXPECT_NE(transcript.find("Make your choice [6] \n"), std::string::npos) << transcript;
}

TEST(DisplayOptionsDialogue, StartsEveryVisitFromTheLoadedByte) {
    InstallationState state = StateLoadedWith(0x25);
    {
        TypedConsole first_visit("0\n2\nn\nt\nn\n");
        DisplayOptionsDialogue(first_visit.console, state);
        // 0x10 for time and 0x40 for the directory make 0x50. This has to differ from the loaded
        // byte, or the second visit would prove nothing; the assertion stops the test if it does
        // not.
        ASSERT_EQ(state.working_display_options, 0x50);
    }
    // Empty answers here return to the loaded settings, so what was answered in the first visit is
    // replaced and not built upon.
    TypedConsole second_visit("\n\n\n\n\n");
    DisplayOptionsDialogue(second_visit.console, state);

    const std::string transcript = second_visit.Transcript();
    EXPECT_NE(transcript.find("sort by: size\n4-column display\nDisplay hidden files\n"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("Enter 2 or 4 [4] \n"), std::string::npos) << transcript;
    EXPECT_EQ(state.working_display_options, 0x25);
    EXPECT_EQ(DisplayOptionsByte(state.launcher), 0x25);  // the dialogue never writes the launcher
}

}  // namespace
