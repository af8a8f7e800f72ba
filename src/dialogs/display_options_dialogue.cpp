#include "dialogs/display_options_dialogue.h"

#include <string>
#include <string_view>

#include "platform/bounded_text.h"
#include "install/launcher_image.h"

namespace {

constexpr int kSortOrderCount = 5;  // the orders that have a meaning

constexpr const char* kCurrentSortLines[kSortOrderCount] = {
    "sort by: name", "sort by: extension", "sort by: size", "sort by: time", "don't sort",
};
constexpr const char* kSortMenuLines[kSortOrderCount] = {
    "0: sort by name", "1: sort by extension", "2: sort by size",
    "3: sort by time", "4: don't sort",
};

void WriteCurrentSettings(Console& console, const DisplayOptionsChoice& choice) {
    if (choice.sort_order < kSortOrderCount) {
        WriteLine(console, kCurrentSortLines[choice.sort_order]);
    }
    WriteLine(console, choice.four_columns ? "4-column display" : "2-column display");
    WriteLine(console, choice.show_hidden ? "Display hidden files" : "Don't display hidden files");
    WriteLine(console, choice.show_time ? "Show time when in 2-column mode"
                                        : "Show attributes when in 2-column mode");
    WriteLine(console, choice.not_preserved ? "Directory on start-up is not preserved"
                                            : "Directory on start-up is preserved");
}

void WriteSortMenu(Console& console) {
    WriteLine(console);
    WriteLine(console);
    WriteLine(console, "Choose sorting order on start up");
    WriteLine(console);
    for (const char* line : kSortMenuLines) {
        WriteLine(console, line);
    }
    WriteLine(console);
}

// Reads typed lines until one is empty (nothing is chosen) or accepted. Refused
// lines are read again without a message and without the prompt.
template <typename Accept>
void ReadAnswer(Console& console, Accept accept) {
    FlushOutput(console);
    for (;;) {
        const std::string line = ReadLine(console, kLineCapacity);
        if (line.empty() || accept(line)) {
            return;
        }
    }
}

// True for a line of exactly one of the two letters, in either case.
bool ReadLetter(std::string_view line, char first_letter, char second_letter, bool& first) {
    if (line.size() != 1) {
        return false;
    }
    const char letter =
        line[0] >= 'A' && line[0] <= 'Z' ? static_cast<char>(line[0] + 32) : line[0];
    if (letter != first_letter && letter != second_letter) {
        return false;
    }
    first = letter == first_letter;
    return true;
}

void AskSortOrder(Console& console, DisplayOptionsChoice& choice) {
    WriteText(console, "Make your choice [");
    WriteNumber(console, choice.sort_order, 0);
    WriteText(console, "] ");
    ReadAnswer(console, [&](std::string_view line) {
        if (line[0] < '0' || line[0] >= '0' + kSortOrderCount) {
            return false;
        }
        choice.sort_order = line[0] - '0';
        return true;
    });
}

void AskColumns(Console& console, DisplayOptionsChoice& choice) {
    WriteLine(console);
    WriteLine(console, "Do you want to start up in 2 or in 4 column display");
    WriteText(console, "Enter 2 or 4 [");
    WriteNumber(console, choice.four_columns ? 4 : 2, 0);
    WriteText(console, "] ");
    ReadAnswer(console, [&](std::string_view line) {
        if (line != "2" && line != "4") {
            return false;
        }
        choice.four_columns = line == "4" ? kFourColumnsBit : 0;
        return true;
    });
}

// A question answered by one of two letters, each of which sets one flag of the
// choice to its own value.
struct LetterQuestion {
    const char* question;
    const char* prompt;
    char first_letter;
    char second_letter;
    std::uint8_t DisplayOptionsChoice::*flag;
    std::uint8_t flag_for_first;
    std::uint8_t flag_for_second;
};

constexpr LetterQuestion kLetterQuestions[] = {
    {"Do you want to start up with hidden files displayed or not", "Enter y or n [", 'y', 'n',
     &DisplayOptionsChoice::show_hidden, kShowHiddenBit, 0},
    {"Do you want to see time or attributes as standard when in",
     "2 column display? enter t or a [", 't', 'a', &DisplayOptionsChoice::show_time, kShowTimeBit,
     0},
    {"Do you want to preserve the directory on start-up ?", "Enter y or n [", 'y', 'n',
     &DisplayOptionsChoice::not_preserved, 0, kDirectoryNotPreservedBit},
};

void AskLetterQuestion(Console& console, const LetterQuestion& asked,
                       DisplayOptionsChoice& choice) {
    std::uint8_t& flag = choice.*asked.flag;
    WriteLine(console);
    WriteLine(console, asked.question);
    WriteText(console, asked.prompt);
    const char shown = flag == asked.flag_for_first ? asked.first_letter : asked.second_letter;
    WriteText(console, std::string{shown} + "] ");
    ReadAnswer(console, [&](std::string_view line) {
        bool first = false;
        if (!ReadLetter(line, asked.first_letter, asked.second_letter, first)) {
            return false;
        }
        flag = first ? asked.flag_for_first : asked.flag_for_second;
        return true;
    });
}

void AskQuestions(Console& console, DisplayOptionsChoice& choice) {
    AskSortOrder(console, choice);
    AskColumns(console, choice);
    for (const LetterQuestion& asked : kLetterQuestions) {
        AskLetterQuestion(console, asked, choice);
    }
}

}  // namespace

// Every visit starts from the byte loaded from KEL.COM, not from what an earlier
// visit composed.
void DisplayOptionsDialogue(Console& console, InstallationState& state) {
    ClearWindow(console);
    WriteLine(console);
    WriteLine(console, "Choose display options to start up with");
    WriteLine(console);
    WriteLine(console, "Current settings are:");
    WriteLine(console);
    state.working_display_options = DisplayOptionsByte(state.launcher);
    DisplayOptionsChoice choice = DecodeDisplayOptions(state.working_display_options);
    WriteCurrentSettings(console, choice);
    WriteSortMenu(console);
    AskQuestions(console, choice);
    state.working_display_options = ComposeDisplayOptions(choice);
}
