#include "app/program.h"

#include "app/discovery.h"
#include "app/main_menu.h"
#include "app/saving.h"
#include "platform/folder_listings.h"

IoFailure RunProgram(Console& console, DosView& view) {
    InstallationState state;
    Discovery discovery;
    {
        // Finding and loading the three files changes no folder: each is read once.
        const KeptFolderListings kept(view);
        discovery = DiscoverInstallation(console, view, state);
    }
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        return discovery.failure;
    }

    ShowTitle(console);
    std::string notice;
    while (RunMainMenu(console, view, state, notice) == MenuExit::kSaveAndQuit) {
        const SaveResult saved = SaveInstallation(view, state);
        if (Failed(saved.failure) || saved.refusal.empty()) {
            return saved.failure;
        }
        notice = saved.refusal;
    }
    return {};
}
