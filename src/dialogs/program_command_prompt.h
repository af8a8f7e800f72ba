#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

// Reads a program name and its arguments until the program is found through the
// current directory and PATH; gives the full path, one blank and the arguments,
// or empty text for an empty line.
std::string ReadProgramCommand(Console& console, const DosView& view);

// The same without the console, for one typed line: the program command, or empty text
// when no program of that name is found.
std::string FindProgramCommand(const DosView& view, const std::string& line);

// The program that a name in upper case stands for, as a path of the search list: the
// name itself, then with .COM, then with .EXE, each looked for in every place of the list
// before the next. Empty when no form of the name is a file there.
std::string FindProgram(const DosView& view, const std::string& program_name,
                        std::string_view search_list);
// Where DOS looks for a command: the current directory, then the PATH.
std::string ProgramSearchList(const DosView& view);
