#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "install/installation_state.h"
#include "platform/dos_view.h"

struct SavedFile {
    std::string path;            // DOS path
    std::filesystem::path host;  // the host file that holds it
};

struct SaveResult {
    IoFailure failure;
    std::string refusal;              // non-empty: nothing was written, and why
    std::vector<SavedFile> written;   // the three files, in the order written
    std::vector<std::string> erased;  // old copies erased, by DOS path
};

// Writes the three files into the data directory, all or none, and then, when the data
// directory dialogue has run, erases the old copies where they were found. The state is
// left as the dialogues made it: saving writes patched copies of the images.
SaveResult SaveInstallation(DosView& view, const InstallationState& state);
