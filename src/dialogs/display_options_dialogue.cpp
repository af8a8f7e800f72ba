#include "dialogs/display_options_dialogue.h"

#include <string>
#include <string_view>

#include "install/installation_edits.h"
#include "install/launcher_image.h"
#include "install/setting_words.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr const char* kSortMenuLines[kSortOrderCount] = {
    "0: sort by name", "1: sort by extension", "2: sort by size",
    "3: sort by time", "4: don't sort",
};

void WriteCurrentSettings(Console& console, const DisplayOptionsChoice& choice) {
    for (const std::string_view line : CurrentSettingsLines(choice)) {
        WriteLine(console, line);
    }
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

// True for a line of exactly one of the two letters, in either case; `first` then
// says which of them it is.
bool ReadLetter(std::string_view line, char first_letter, char second_letter, bool& first) {
    if (line.size() != 1) {
        return false;
    }
    const char letter = UpperCaseLetter(line[0]);
    if (letter != UpperCaseLetter(first_letter) && letter != UpperCaseLetter(second_letter)) {
        return false;
    }
    first = letter == UpperCaseLetter(first_letter);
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

// Shows the letter of the current answer after the prompt and reads one of the
// two letters; true if the answer is now the first letter.
bool AskLetter(Console& console, const char* prompt, char first_letter, char second_letter,
               bool first) {
    WriteText(console, prompt);
    WriteText(console, std::string{first ? first_letter : second_letter} + "] ");
    ReadAnswer(console, [&](std::string_view line) {
        return ReadLetter(line, first_letter, second_letter, first);
    });
    return first;
}

void AskHiddenFiles(Console& console, DisplayOptionsChoice& choice) {
    WriteLine(console);
    WriteLine(console, "Do you want to start up with hidden files displayed or not");
    const bool yes = AskLetter(console, "Enter y or n [", 'y', 'n', choice.show_hidden != 0);
    choice.show_hidden = yes ? kShowHiddenBit : 0;
}

void AskTimeOrAttributes(Console& console, DisplayOptionsChoice& choice) {
    WriteLine(console);
    WriteLine(console, "Do you want to see time or attributes as standard when in");
    const bool time =
        AskLetter(console, "2 column display? enter t or a [", 't', 'a', choice.show_time != 0);
    choice.show_time = time ? kShowTimeBit : 0;
}

// The bit is set when the directory is NOT preserved, so "y" clears it.
void AskPreserveDirectory(Console& console, DisplayOptionsChoice& choice) {
    WriteLine(console);
    WriteLine(console, "Do you want to preserve the directory on start-up ?");
    const bool yes = AskLetter(console, "Enter y or n [", 'y', 'n', choice.not_preserved == 0);
    choice.not_preserved = yes ? 0 : kDirectoryNotPreservedBit;
}

void AskQuestions(Console& console, DisplayOptionsChoice& choice) {
    AskSortOrder(console, choice);
    AskColumns(console, choice);
    AskHiddenFiles(console, choice);
    AskTimeOrAttributes(console, choice);
    AskPreserveDirectory(console, choice);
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
    DisplayOptionsChoice choice = DecodeDisplayOptions(DisplayOptionsByte(state.launcher));
    WriteCurrentSettings(console, choice);
    WriteSortMenu(console);
    AskQuestions(console, choice);
    SetDisplayOptions(state, ComposeDisplayOptions(choice));
}
