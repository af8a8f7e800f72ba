#pragma once

#include <cstdint>
#include <string>

#include "install/archiver_entries.h"
#include "install/launcher_image.h"
#include "install/main_image.h"

// The one record that lives from start-up to the end of the program; every
// dialogue changes it in memory, and only saving writes it out.
struct InstallationState {
    LauncherImage launcher;
    MainImage main_image;
    ArchiverEntries archiver_entries{};
    std::uint8_t working_display_options = 0;
    std::string launcher_path;
    std::string main_image_path;
    std::string command_file_path;
    std::string data_directory;           // where MAIN.KEL was found or goes; ends with "\"
    std::string previous_data_directory;  // non-empty: saving moves the installation
};
