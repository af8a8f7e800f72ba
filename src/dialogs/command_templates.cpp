#include "dialogs/command_templates.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "dialogs/program_command_prompt.h"
#include "install/archiver_entries.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

struct Keyword {
    std::string_view typed;  // looked for in capitals
    std::string_view shown;
    char code;
};

// FILENAME comes before FILE, so that a typed FILENAME never loses its first four
// letters to FILE.
constexpr Keyword kKeywords[] = {
    {"FILENAME", "filename", kArchiveNameCode},
    {"TOPATH", "topath", kExtractPathCode},
    {"FILE", "file", kAddedFileCode},
};

}  // namespace

std::string EncodeKeywords(std::string command) {
    for (const Keyword& keyword : kKeywords) {
        const std::size_t position = UpperCaseAscii(command).find(keyword.typed);
        if (position != std::string::npos) {
            command.replace(position, keyword.typed.size(), 1, keyword.code);
        }
    }
    return command;
}

std::string DecodePlaceholders(const std::string& command_template) {
    std::string shown = Bounded(command_template, kLineCapacity);
    for (auto keyword = std::rbegin(kKeywords); keyword != std::rend(kKeywords); ++keyword) {
        const std::size_t position = shown.find(keyword->code);
        if (position != std::string::npos) {
            shown.replace(position, 1, keyword->shown);
            shown = Bounded(std::move(shown), kLineCapacity);
        }
    }
    return shown;
}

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
