#pragma once

#include <string>

#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

// Reads a program name and its arguments until the program is found through the
// current directory and PATH; gives the full path, one blank and the arguments,
// or empty text for an empty line.
std::string ReadProgramCommand(Console& console, const DosView& view);

// The same without the console, for one typed line: the program command, or empty text
// when no program of that name is found.
std::string FindProgramCommand(const DosView& view, const std::string& line);
