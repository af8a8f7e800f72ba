#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/archiver_entries.h"
#include "install/launcher_image.h"
#include "install/main_image.h"
#include "platform/dos/dos_file_images.h"

enum class InstallationFileKind { kLauncher, kMainImage, kCommandFile };
inline constexpr std::size_t kInstallationFileCount = 3;

// "KEL.COM", "MAIN.KEL" or "KEL.CFG".
std::string_view InstallationFileName(InstallationFileKind kind);

// An installation file where it was found: its full DOS path, and what was read of it
// there, so that saving replaces no file that holds other bytes by then.
struct InstallationFile {
    std::string dos_path;
    FileAsRead as_read;
};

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
    std::array<InstallationFile, kInstallationFileCount> files{};  // by InstallationFileKind
    std::string data_directory;           // where MAIN.KEL was found or goes; ends with "\"
    std::string previous_data_directory;  // non-empty: saving moves the installation
    // The folders that the data directory dialogue made, in full, in the order made: the
    // run takes away those still empty when it ends, so that only a save leaves a trace.
    std::vector<std::string> made_directories;
};

InstallationFile& FileOf(InstallationState& state, InstallationFileKind kind);
const InstallationFile& FileOf(const InstallationState& state, InstallationFileKind kind);
