#pragma once

#include "install/installation_state.h"

// What a run of changes comes to, judged setting by setting on the forms the report shows:
// the loaded state with each setting that shows otherwise after the changes. A setting that
// shows as it did keeps the bytes it was loaded with, so that a value set and set back, or
// a command that shows as the one stored, changes nothing.
struct NetResult {
    bool changed = false;
    InstallationState state;
};
NetResult NetResultOf(InstallationState loaded, const InstallationState& changed);
