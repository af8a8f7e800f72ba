#pragma once

#include "app/run_notes.h"
#include "app/saving.h"
#include "install/installation_state.h"
#include "platform/dos/dos_view.h"

// The notes of a save that succeeded, from what saving wrote, erased and left behind.
SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved);
