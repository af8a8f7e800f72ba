#pragma once

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

enum class DiscoveryOutcome {
    kFound,
    kStop  // a file is missing or damaged (the message is written), or reading it failed
};

struct Discovery {
    DiscoveryOutcome outcome = DiscoveryOutcome::kFound;
    IoFailure failure;  // set, with kStop, when reading a file failed
};

Discovery DiscoverInstallation(Console& console, const DosView& view, InstallationState& state);
