#include "dialogs/command_templates.h"

#include "dialogs/program_command_prompt.h"
#include "install/setting_words.h"
#include "platform/bounded_text.h"

// A command typed for an archiver is kept to what KEL's own command line holds, the
// length of a path.
void ReadCommandTemplate(Console& console, const DosView& view, std::string& command_template,
                         EmptyAnswer empty_answer) {
    std::string command = Bounded(ReadProgramCommand(console, view), kPathCapacity);
    while (command.empty() && empty_answer == EmptyAnswer::kRefused) {
        WriteLine(console, "You must type something !");
        command = Bounded(ReadProgramCommand(console, view), kPathCapacity);
    }
    if (command.empty()) {
        return;
    }
    command_template = EncodeKeywords(command);
}

void ShowCommandTemplate(Console& console, const std::string& command_template) {
    WriteLine(console, DecodePlaceholders(command_template));
}
