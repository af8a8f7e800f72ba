#pragma once

#include "app/run_notes.h"
#include "install/installation_state.h"
#include "platform/dos_view.h"

// The installation files where they were found, in DOS and host form, taken before a
// save may erase them.
struct FoundFiles {
    NotedFile launcher;
    NotedFile main_image;
    NotedFile command_file;
};

FoundFiles NoteFoundFiles(const DosView& view, const InstallationState& state);

// What a save that succeeded wrote into the data directory and, after a move, which of
// the found files no longer exist.
SaveNotes NoteSave(const DosView& view, const InstallationState& state, const FoundFiles& found);
