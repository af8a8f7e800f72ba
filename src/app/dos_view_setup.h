#pragma once

#include <filesystem>

#include "app/host_options.h"
#include "platform/dos/dos_view.h"

// The DOS view of the options' drives and PATH. The current drive and directory follow the
// host working directory when a drive holds it, else the configuration's autoexec.
DosView MakeDosView(const HostOptions& options, const std::filesystem::path& working_directory);
