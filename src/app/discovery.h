#pragma once

#include <string>
#include <vector>

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

// What finding and loading the installation gave: the whole state, or why it stopped.
struct InstallationLoad {
    InstallationState state;  // complete only when found
    // The lines that a run shows when a file is missing or damaged, or lies deeper than
    // DOS paths reach; empty when found or when a read failed.
    std::vector<std::string> message;
    IoFailure failure;  // the read that failed
};

inline bool Found(const InstallationLoad& load) {
    return load.message.empty() && !Failed(load.failure);
}

// Finds KEL.COM through the current directory and PATH, then MAIN.KEL and KEL.CFG in the
// current directory or the one that KEL.COM names, and loads all three, without a console.
// The view's folder listings are kept while it runs, so that each folder is read once.
InstallationLoad LoadInstallation(DosView& view);

// The run's discovery: LoadInstallation, with its message written where the cursor stands.
// True when the installation was found; false when a file is missing or damaged, or when
// reading one failed, which failure then holds.
bool DiscoverInstallation(Console& console, DosView& view, InstallationState& state,
                          IoFailure& failure);
