#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/installation_state.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_view.h"

struct SaveResult {
    IoFailure failure;
    std::string refusal;  // non-empty: nothing was written, and why
    // The file that the failure, or a refusal for a file changed since it was read, names.
    std::optional<InstallationFileKind> failed_file;
    std::vector<PlacedFile> written;  // the three files, in the order written
    std::vector<PlacedFile> erased;   // the old copies that a move erased
    // The files found at the start that are other files than those written and stay as
    // they were, such as a launcher found in another folder.
    std::vector<PlacedFile> left_behind;
};

// Writes the three files into the data directory, all or none, and then, when the data
// directory dialogue has run, erases the old copies where they were found; without a
// move, the copies found elsewhere are left behind. The state is
// left as the dialogues made it: saving writes patched copies of the images.
SaveResult SaveInstallation(DosView& view, const InstallationState& state);

// The refusal ("Not saved: ...") that saving would meet before it writes anything, judged on
// the state alone; empty when there is none.
std::string SaveRefusal(const InstallationState& state);
