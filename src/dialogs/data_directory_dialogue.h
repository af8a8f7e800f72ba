#pragma once

#include "install/installation_state.h"
#include "platform/console.h"
#include "platform/dos_view.h"

void DataDirectoryDialogue(Console& console, DosView& view, InstallationState& state);
