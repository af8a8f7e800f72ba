#pragma once

#include <filesystem>

#include "app/host_options.h"

// The DOS dialogue on the terminal or in stream mode, from finding the installation to the
// notes after it; gives the exit status. Its records (two views of the drives, the
// console's screen) are of this run only, so that no other run carries them.
int RunDialogueOnHost(const HostOptions& options, const std::filesystem::path& working_directory);
