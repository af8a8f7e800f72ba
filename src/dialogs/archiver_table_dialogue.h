#pragma once

#include "install/installation_state.h"
#include "install/main_image.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

void ArchiverTableDialogue(Console& console, const DosView& view, InstallationState& state);

// Reads one typed extension of at most three characters into the slot, asking
// again after a longer answer; a short answer is padded with blanks.
void ReadExtension(Console& console, ExtensionSlot& slot);
