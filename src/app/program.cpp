#include "app/program.h"

#include "app/discovery.h"
#include "app/main_menu.h"
#include "app/saving.h"

ProgramResult RunProgram(Console& console, DosView& view) {
    InstallationState state;
    const Discovery discovery = DiscoverInstallation(console, view, state);
    if (discovery.outcome == DiscoveryOutcome::kFatalFailure) {
        return {discovery.failure.error_number, discovery.failure};
    }
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        return {};
    }

    ShowTitle(console);
    std::string notice;
    while (RunMainMenu(console, view, state, notice) == MenuExit::kSaveAndQuit) {
        const SaveResult saved = SaveInstallation(view, state);
        if (Failed(saved.failure)) {
            return {saved.failure.error_number, saved.failure};
        }
        if (saved.refusal.empty()) {
            return {};
        }
        notice = saved.refusal;
    }
    return {};
}
