#pragma once

#include <string>

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

enum class MenuExit { kSaveAndQuit, kQuit };

// The title on row 2; from then on the window is rows 4 to 25.
void ShowTitle(Console& console);

// Repeats the menu until Save and quit or Quit is chosen. A notice (why the last
// save was refused) is shown under the first menu, where the clearing spares it.
MenuExit RunMainMenu(Console& console, DosView& view, InstallationState& state,
                     const std::string& notice = {});
