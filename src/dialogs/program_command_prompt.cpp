#include "dialogs/program_command_prompt.h"

#include <string_view>

#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

// The forms of the name in the order they are tried; each form is looked for in
// every place of the list before the next one is tried.
constexpr std::string_view kNameEndings[] = {"", ".COM", ".EXE"};

}  // namespace

// An empty name names no program, and a name longer than a path can hold names no
// file. A file whose full path DOS cannot hold is passed over: stored cut, it would
// name another file.
std::string FindProgram(const DosView& view, const std::string& program_name,
                        std::string_view search_list) {
    if (program_name.empty()) {
        return {};
    }
    for (std::string_view ending : kNameEndings) {
        const std::string name = program_name + std::string(ending);
        if (name.size() > kPathCapacity) {
            continue;
        }
        const std::string found = SearchWholeFile(view, name, search_list);
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

std::string ProgramSearchList(const DosView& view) {
    return SearchListFromCurrentDirectory(view, GetEnvironment(view, "PATH"));
}

std::string FindProgramCommand(const DosView& view, const std::string& line) {
    const std::size_t split = line.find(' ');
    const std::string program_name = UpperCaseAscii(line.substr(0, split));
    const std::string arguments =
        split == std::string::npos ? std::string() : line.substr(split + 1);
    const std::string found = FindProgram(view, program_name, ProgramSearchList(view));
    if (found.empty()) {
        return {};
    }
    return Bounded(ExpandPath(view, found) + " " + arguments, kLineCapacity);
}

std::string ReadProgramCommand(Console& console, const DosView& view) {
    for (;;) {
        const std::string line = ReadLine(console, kLineCapacity);
        if (line.empty()) {
            return {};
        }
        const std::string command = FindProgramCommand(view, line);
        if (!command.empty()) {
            return command;
        }
        WriteLine(console, "Program not found, try again");
    }
}
