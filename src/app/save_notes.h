#pragma once

#include <string>
#include <vector>

#include "app/host_options.h"
#include "app/run_notes.h"
#include "app/saving.h"
#include "install/installation_state.h"
#include "platform/dos/dos_view.h"

// The notes of a save that succeeded, from what saving wrote, erased and left behind.
SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved);

// After a move: what still names an old folder where the options say where it came from,
// the PATH that names KEL.COM's old folder and each CD line that leads to an old folder.
// The view is the one the run started with, in which a relative PATH entry is read.
void AddMoveEdits(SaveNotes& notes, const HostOptions& options, const DosView& view_at_start);

// The lines that tell what the drives found of saves cut short, and did about them.
std::vector<std::string> RepairNoteLines(const DosView& view);
