#pragma once

#include <string>

#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

enum class EmptyAnswer { kRefused, kKeepsTemplate };

// Reads a program command and stores it with the keywords FILENAME, TOPATH and FILE
// turned into their placeholder codes.
void ReadCommandTemplate(Console& console, const DosView& view, std::string& command_template,
                         EmptyAnswer empty_answer);
// Writes the template with its codes shown as the words, and a line end.
void ShowCommandTemplate(Console& console, const std::string& command_template);
