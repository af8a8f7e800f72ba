#pragma once

#include "app/installation_state.h"
#include "platform/console.h"

void ColourDialogue(Console& console, InstallationState& state);
