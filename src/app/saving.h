#pragma once

#include <string>

#include "install/installation_state.h"
#include "platform/dos_view.h"

struct SaveResult {
    IoFailure failure;
    std::string refusal;  // non-empty: nothing was written, and why
};

SaveResult SaveInstallation(DosView& view, InstallationState& state);
