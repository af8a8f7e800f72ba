#include "app/program.h"

#include "app/discovery.h"
#include "app/main_menu.h"
#include "app/save_notes.h"
#include "app/saving.h"

namespace {

ProgramOutcome Ended(const IoFailure& failure) {
    ProgramOutcome outcome;
    outcome.failure = failure;
    return outcome;
}

}  // namespace

ProgramOutcome RunProgram(Console& console, DosView& view) {
    InstallationState state;
    const Discovery discovery = DiscoverInstallation(console, view, state);
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        return Ended(discovery.failure);
    }

    ShowTitle(console);
    std::string notice;
    while (RunMainMenu(console, view, state, notice) == MenuExit::kSaveAndQuit) {
        const SaveResult saved = SaveInstallation(view, state);
        if (Failed(saved.failure)) {
            ProgramOutcome outcome = Ended(saved.failure);
            outcome.put_back = saved.put_back;
            outcome.journal_kept = saved.journal_kept;
            return outcome;
        }
        if (saved.refusal.empty()) {
            ProgramOutcome outcome;
            outcome.saved = true;
            outcome.save_notes = NoteSave(view, state, saved);
            return outcome;
        }
        notice = saved.refusal;
    }
    return {};
}
