#pragma once

#include "install/installation_state.h"
#include "platform/console.h"
#include "platform/dos_view.h"

enum class DiscoveryOutcome {
    kFound,
    kStop,         // a file is missing or damaged: the message is written, end with status 0
    kFatalFailure  // see failure
};

struct Discovery {
    DiscoveryOutcome outcome = DiscoveryOutcome::kFound;
    IoFailure failure;
};

Discovery DiscoverInstallation(Console& console, const DosView& view, InstallationState& state);
