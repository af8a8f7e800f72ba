#pragma once

#include "platform/console.h"
#include "platform/dos_view.h"

// Discovery, the title, the main menu, and saving. Returns the failed read or write
// that ended the program, or no failure. The break key and the end of input leave
// through ProgramEnd.
IoFailure RunProgram(Console& console, DosView& view);
