/*
 * Checks a loaded installation against the host and describes in UTF-8 what would not work:
 * programs not found, PATH folders that do not exist, and a KEL directory that is not searched.
 * FindProblems runs the checks in a fixed order, and each appends its sentences to the same list.
 * The editor and archiver checks share one ProgramsLookedFor, which keeps the results of earlier
 * searches. The view and the state are only read.
 */
#include "app/show_problems.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "dialogs/program_command_prompt.h"
#include "install/setting_words.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"

namespace {

// The entries of a ";"-separated list, each once, in their order.
std::vector<std::string> DistinctEntries(std::string_view list) {
    std::vector<std::string> entries;
    // Entries are compared exactly, letter case included, and copied, so the result does not
    // depend on the list staying alive.
    for (const std::string_view entry : ListEntries(list)) {
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            entries.emplace_back(entry);
        }
    }
    return entries;
}

// Where commands are looked for, and the programs looked for there with whether each was
// found: the archivers' commands name the same few programs, and each is looked for once.
struct ProgramsLookedFor {
    // Must stay the same while programs holds results, as those are true for this list alone.
    std::string search_list;
    std::vector<std::pair<std::string, bool>> programs;
};

bool IsProgramFound(ProgramsLookedFor& looked_for, const DosView& view,
                    const std::string& command) {
    // Upper case makes "unpack" and "UNPACK -x" one entry. A command without a blank is taken
    // whole, since substr accepts npos as a length.
    const std::string program =
        UpperCaseAscii(std::string_view(command).substr(0, command.find(' ')));
    for (const auto& [name, found] : looked_for.programs) {
        if (name == program) {
            return found;
        }
    }
    const bool found = !FindProgram(view, program, looked_for.search_list).empty();
    // A failed search is kept too, so a missing program is not searched for again, though each
    // command that names it is still reported.
    looked_for.programs.emplace_back(program, found);
    return found;
}

// A command names its program up to the first blank; an empty command names none.
void CheckProgram(std::vector<std::string>& problems, ProgramsLookedFor& looked_for,
                  const DosView& view, const std::string& command, const std::string& what) {
    if (command.empty() || IsProgramFound(looked_for, view, command)) {
        return;
    }
    // Placeholder codes become their keywords before the name is cut off, and the letter case
    // stays as stored. A message reads "the program UNPACK of the ZIP extract command is not
    // found".
    const std::string shown = Cp437ToUtf8(DecodePlaceholders(command));
    problems.push_back("the program " + shown.substr(0, shown.find(' ')) + " of the " + what +
                       " command is not found");
}

void CheckArchiverPrograms(std::vector<std::string>& problems, ProgramsLookedFor& looked_for,
                           const DosView& view, const InstallationState& state) {
    const ExtensionTable& table = state.extension_table;
    // last_index is itself a valid entry, and a negative one means no entries. The slots and
    // archiver_entries share the index.
    for (int index = 0; index <= table.last_index; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const std::string name = ShownExtension(table.slots[at]) + " ";
        const ArchiverEntry& entry = state.archiver_entries.at(at);
        // Without a third command the second is called the file list command, otherwise the add
        // file command. CheckProgram passes over the empty third command.
        const bool file_list = entry.third_command.empty();
        CheckProgram(problems, looked_for, view, entry.extract_command, name + "extract");
        CheckProgram(problems, looked_for, view, entry.second_command,
                     name + (file_list ? "file list" : "add file"));
        CheckProgram(problems, looked_for, view, entry.third_command, name + "add directory");
    }
}

void CheckPathFolders(std::vector<std::string>& problems, const DosView& view) {
    for (const std::string& entry : DistinctEntries(view.path_variable)) {
        if (MappedDriveOf(view, DriveLetterOf(view, entry)) == nullptr) {
            continue;  // not seen here, so not judged
        }
        // A file of that name counts as missing too, because only a folder will do.
        if (KindAt(LocateDosPath(view, entry, DosEntryKind::kFolder)) != HostEntryKind::kFolder) {
            problems.push_back("the PATH folder " + Cp437ToUtf8(entry) + " does not exist");
        }
    }
}

// KEL is started as DOS finds a command: in the current directory, then along the PATH.
void CheckKelDirectory(std::vector<std::string>& problems, const DosView& view,
                       const InstallationState& state, std::string_view searched) {
    const std::string kel_directory = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    for (const std::string& entry : DistinctEntries(searched)) {
        if (WithTrailingBackslash(ExpandPath(view, entry)) == kel_directory) {
            return;
        }
    }
    problems.push_back("the KEL directory " + Cp437ToUtf8(state.data_directory) +
                       " is neither in the PATH nor the current directory, so the emulator "
                       "would not start KEL from it");
}

}  // namespace

// An empty result means that none of the checks found anything.
std::vector<std::string> FindProblems(const DosView& view, const InstallationState& state) {
    std::vector<std::string> problems;
    ProgramsLookedFor looked_for{ProgramSearchList(view), {}};
    CheckProgram(problems, looked_for, view, EditorText(state.main_image), "editor");
    CheckArchiverPrograms(problems, looked_for, view, state);
    CheckPathFolders(problems, view);
    // Gets the same list that the programs were searched in, so both are judged by the same
    // directories.
    CheckKelDirectory(problems, view, state, looked_for.search_list);
    return problems;
}
