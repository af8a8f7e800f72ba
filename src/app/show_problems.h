#pragma once

#include <string>
#include <vector>

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"

// What the settings name that DOS would not find, each in words of UTF-8, in this order:
// the program of the editor and of each archiver command that the current directory and
// the PATH do not hold; each PATH folder that does not exist on a mapped drive (a drive
// that the view lacks may be the emulator's own, as Z: is); and a KEL directory that
// neither the current directory nor the PATH names, so that KEL would not start from it.
std::vector<std::string> FindProblems(const DosView& view, const InstallationState& state);
