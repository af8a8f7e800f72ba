#pragma once

#include "app/run_notes.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

// How the program's flow ended, for the entry point to report.
struct ProgramOutcome {
    IoFailure failure;  // the failed read or write that ended the program, if any
    // After a failed save: the files already replaced were put back, or a journal stays
    // from which the next run puts them back.
    bool put_back = false;
    bool journal_kept = false;
    bool saved = false;
    SaveNotes save_notes;  // set when saved
};

// Discovery, the title, the main menu, and saving. The break key and the end of
// input leave through ProgramEnd. However it ends, the folders that the run made and
// that still hold nothing are taken away again.
ProgramOutcome RunProgram(Console& console, DosView& view);
