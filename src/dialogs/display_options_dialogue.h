#pragma once

#include "install/installation_state.h"
#include "platform/console.h"

void DisplayOptionsDialogue(Console& console, InstallationState& state);
