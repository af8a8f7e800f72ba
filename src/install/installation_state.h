#pragma once

#include <cstdint>
#include <string>

#include "install/archiver_entries.h"
#include "install/launcher_image.h"
#include "install/main_image.h"
#include "platform/dos/dos_file_images.h"

// The one record that lives from start-up to the end of the program; every
// dialogue changes it in memory, and only saving writes it out.
struct InstallationState {
    LauncherImage launcher;
    MainImage main_image;
    // The extension table while kelconf runs, taken from the main image when it is loaded
    // and stored into it on saving; the image keeps the table as it was read.
    ExtensionTable extension_table;
    ArchiverEntries archiver_entries{};
    std::uint8_t working_display_options = 0;
    std::string launcher_path;
    std::string main_image_path;
    std::string command_file_path;
    // What was read of each file where it was found: saving replaces none that holds
    // other bytes by then.
    FileAsRead launcher_read;
    FileAsRead main_image_read;
    FileAsRead command_file_read;
    std::string data_directory;           // where MAIN.KEL was found or goes; ends with "\"
    std::string previous_data_directory;  // non-empty: saving moves the installation
};
