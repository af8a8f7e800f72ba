#pragma once

#include <string>
#include <vector>

#include "app/run_notes.h"
#include "app/saving.h"
#include "install/installation_state.h"
#include "platform/dos/dos_view.h"

// The notes of a save that succeeded, from what saving wrote, erased and left behind.
SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved);

// The lines that tell what the drives found of saves cut short, and did about them.
std::vector<std::string> RepairNoteLines(const DosView& view);
