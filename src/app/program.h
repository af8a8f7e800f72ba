#pragma once

#include "platform/console.h"
#include "platform/dos_view.h"

struct ProgramResult {
    int exit_status = 0;
    IoFailure failure;  // set when a fatal failure ended the program
};

// Discovery, the title, the main menu, and saving. The break key and the end of
// input leave through ProgramEnd.
ProgramResult RunProgram(Console& console, DosView& view);
