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
    // After a failure: the files already replaced are as they were again, or they could
    // not all be put back and the next run puts them back from the journal.
    bool put_back = false;
    bool journal_kept = false;
    std::vector<PlacedFile> written;  // the three files, in the order written
    std::vector<PlacedFile> erased;   // the old copies that a move erased
    // The files found at the start that are other files than those written and stay as
    // they were, such as a launcher found in another folder.
    std::vector<PlacedFile> left_behind;
    std::vector<KeptCopy> kept;  // old copies that a move kept, and why
    std::vector<AttributesLost> attributes_lost;
};

// Writes the three files into the data directory, all or none, and then, when the data
// directory dialogue has run, erases the old copies where they were found that still hold
// what was read of them and are other files; without a move, the copies found elsewhere
// are left behind. Another kelconf saving the same folders at the same time refuses it. The state
// is left as the dialogues made it: saving patches MAIN.KEL where the state holds it and
// puts the patched bytes back once it is written.
SaveResult SaveInstallation(DosView& view, InstallationState& state);

// The refusal ("Not saved: ...") that saving would meet before it writes anything, judged on
// the state alone; empty when there is none.
// The state is left as it was.
std::string SaveRefusal(InstallationState& state);
