#include "dialogs/data_directory_dialogue.h"

#include <cstdint>
#include <string>

#include "install/launcher_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

// The data directory that an accepted answer gives, judged before the test changes
// into it. A full path and a drive alone are kept as typed; any other answer (NEW,
// ..\KEL, C:KEL, \KEL) becomes the full path it names from the current directory,
// since the launcher and the directory slot must name a full path.
std::string StoredDirectory(const DosView& view, const std::string& answer) {
    const bool names_drive = answer.size() >= 2 && IsAsciiLetter(answer[0]) && answer[1] == ':';
    const bool full_path = names_drive && answer.size() >= 3 && answer[2] == '\\';
    const bool drive_alone = names_drive && answer.size() == 2;
    return WithTrailingBackslash(full_path || drive_alone ? answer : ExpandPath(view, answer));
}

void WritePathPrompt(Console& console, const std::string& shown) {
    WriteText(console, "Give new path of KEL [");
    WriteText(console, shown);
    WriteText(console, "]");
    WriteLine(console);
}

bool AnswersYes(Console& console) {
    for (;;) {
        const std::uint8_t choice = ReadChoiceChar(console);
        if (choice == 'y' || choice == 'Y') {
            return true;
        }
        if (choice == 'n' || choice == 'N') {
            return false;
        }
    }
}

// True when the answer names a directory that could be entered or was created.
bool AcceptDirectory(Console& console, DosView& view, const std::string& answer) {
    if (!Failed(ChangeDirectory(view, answer))) {
        return true;
    }
    WriteLine(console, "Directory doesn't exist, create (y/n)");
    if (!AnswersYes(console)) {
        return false;
    }
    if (!Failed(MakeDirectory(view, answer))) {
        return true;
    }
    WriteText(console, "Can't create ");
    WriteText(console, answer);
    WriteText(console, " please try again");
    WriteLine(console);
    return false;
}

}  // namespace

void DataDirectoryDialogue(Console& console, DosView& view, InstallationState& state) {
    state.previous_data_directory = state.data_directory;
    const std::string shown = WithoutTrailingBackslash(state.data_directory);
    WriteText(console, "Current dirctory of kel is: ");
    WriteText(console, shown);
    WriteLine(console);

    for (;;) {
        WritePathPrompt(console, shown);
        std::string answer = ReadLine(console, kPathCapacity);
        if (answer.empty()) {
            answer = shown;
        }
        const std::string stored = StoredDirectory(view, answer);
        if (std::string too_long = DataDirectoryTooLong(stored); !too_long.empty()) {
            too_long[0] = UpperCaseLetter(too_long[0]);
            WriteLine(console, too_long);
            continue;
        }
        if (AcceptDirectory(console, view, answer)) {
            state.data_directory = stored;
            return;
        }
    }
}
