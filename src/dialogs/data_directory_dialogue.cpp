#include "dialogs/data_directory_dialogue.h"

#include <cstdint>
#include <string>

#include "install/installation_edits.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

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
bool AcceptDirectory(Console& console, DosView& view, InstallationState& state,
                     const std::string& answer) {
    if (!Failed(ChangeDirectory(view, answer))) {
        return true;
    }
    WriteLine(console, "Directory doesn't exist, create (y/n)");
    if (!AnswersYes(console)) {
        return false;
    }
    if (!Failed(MakeDirectory(view, answer))) {
        state.made_directories.push_back(ExpandPath(view, answer));
        return true;
    }
    WriteText(console, "Can't create ");
    WriteText(console, answer);
    WriteText(console, " please try again");
    WriteLine(console);
    return false;
}

}  // namespace

// A full path and a drive alone are kept as typed; any other answer (NEW, ..\KEL, C:KEL,
// \KEL) becomes the full path it names from the current directory, since the launcher and
// the directory slot must name a full path.
std::string StoredDataDirectory(const DosView& view, const std::string& answer) {
    const bool names_drive = answer.size() >= 2 && IsAsciiLetter(answer[0]) && answer[1] == ':';
    const bool full_path = names_drive && answer.size() >= 3 && answer[2] == '\\';
    const bool drive_alone = names_drive && answer.size() == 2;
    return WithTrailingBackslash(full_path || drive_alone ? answer : ExpandPath(view, answer));
}

void DataDirectoryDialogue(Console& console, DosView& view, InstallationState& state) {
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
        const std::string stored = StoredDataDirectory(view, answer);
        if (const EditRefusal too_long = DataDirectoryRefusal(stored); Refused(too_long)) {
            WriteLine(console, too_long.message);
            continue;
        }
        if (AcceptDirectory(console, view, state, answer) &&
            !Refused(SetDataDirectory(state, stored))) {
            return;
        }
    }
}
