#pragma once

#include <string>

#include "install/installation_state.h"
#include "platform/dos/dos_view.h"
#include "platform/screen/console.h"

// Sets the data directory, which marks the installation to move on saving, also when the
// directory stays the same.
void DataDirectoryDialogue(Console& console, DosView& view, InstallationState& state);

// The data directory that an answer gives, judged before the test changes into it: a full
// path, with a last "\" added where it has none.
std::string StoredDataDirectory(const DosView& view, const std::string& answer);
