#pragma once

#include "app/installation_state.h"
#include "platform/console.h"
#include "platform/dos_view.h"

enum class MenuExit { kSaveAndQuit, kQuit };

void ShowTitle(Console& console);
MenuExit RunMainMenu(Console& console, DosView& view, InstallationState& state);
