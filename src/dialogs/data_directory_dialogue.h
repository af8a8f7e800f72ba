#pragma once

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

void DataDirectoryDialogue(Console& console, DosView& view, InstallationState& state);
