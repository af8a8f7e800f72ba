/*
 * Declares the dialogue that sets the display options for start-up.
 */
#pragma once

#include "install/installation_state.h"
#include "platform/screen/console.h"

void DisplayOptionsDialogue(Console& console, InstallationState& state);
