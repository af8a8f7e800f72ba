#pragma once

#include "app/installation_state.h"
#include "platform/console.h"

void DisplayOptionsDialogue(Console& console, InstallationState& state);
