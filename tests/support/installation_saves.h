#pragma once

#include <string>

#include "install/archiver_entries.h"
#include "install/launcher_image.h"
#include "install/main_image.h"
#include "platform/dos/dos_view.h"
#include "platform/dos_errors.h"

// Each installation file written alone, as a set of one file, for the tests of its form.
IoFailure SaveLauncherImage(DosView& view, const std::string& path, const LauncherImage& launcher);
IoFailure SaveMainImage(DosView& view, const std::string& path, const MainImage& main_image);
IoFailure SaveArchiverEntries(DosView& view, const std::string& path,
                              const ArchiverEntries& entries, int last_index);
