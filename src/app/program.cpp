#include "app/program.h"

#include <string>
#include <vector>

#include "app/discovery.h"
#include "app/main_menu.h"
#include "app/save_notes.h"
#include "app/saving.h"
#include "platform/screen/program_end.h"

namespace {

ProgramOutcome Ended(const IoFailure& failure) {
    ProgramOutcome outcome;
    outcome.failure = failure;
    return outcome;
}

// A folder made in the data directory dialogue stays only while it holds something, such
// as the files that a save wrote into it; the last made goes first, so that a folder made
// inside another one lets that one go too.
void RemoveEmptyFoldersMade(DosView& view, const InstallationState& state) {
    const std::vector<std::string>& made = state.made_directories;
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        RemoveEmptyDirectory(view, *folder);  // one that holds anything is refused, and stays
    }
}

ProgramOutcome RunMenuAndSave(Console& console, DosView& view, InstallationState& state) {
    if (IoFailure failure; !DiscoverInstallation(console, view, state, failure)) {
        return Ended(failure);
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

}  // namespace

ProgramOutcome RunProgram(Console& console, DosView& view) {
    InstallationState state;
    try {
        const ProgramOutcome outcome = RunMenuAndSave(console, view, state);
        RemoveEmptyFoldersMade(view, state);
        return outcome;
    } catch (const ProgramEnd&) {  // the break key, the end of input or a signal
        RemoveEmptyFoldersMade(view, state);
        throw;
    }
}
