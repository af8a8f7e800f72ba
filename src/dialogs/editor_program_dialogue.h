/*
 * Declares the dialogue that chooses the editor KEL starts.
 */
#pragma once

#include "install/installation_state.h"
#include "platform/console.h"
#include "platform/dos_view.h"

void EditorProgramDialogue(Console& console, const DosView& view, InstallationState& state);
