#pragma once

#include <string_view>
#include <vector>

#include "install/installation_state.h"
#include "install/launcher_image.h"
#include "platform/screen/console.h"

void DisplayOptionsDialogue(Console& console, InstallationState& state);

// The lines that stand under "Current settings are:", in order: the sort order (no line
// for an order of 5 to 7, which has no meaning), the columns, the hidden files, time or
// attributes, and the directory on start-up.
std::vector<std::string_view> CurrentSettingsLines(const DisplayOptionsChoice& choice);
