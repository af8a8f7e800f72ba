#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/discovery.h"
#include "app/host_options.h"
#include "install/installation_state.h"
#include "install/launcher_image.h"
#include "install/main_image.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"

// What kelconf sees of an installation, for the report of --show. Every text is UTF-8:
// DOS text is taken from code page 437, host folders and paths are as the host names them.
// Only the files' DOS paths are kept as DOS has them, for the report to show in UTF-8.

struct ShownColour {
    std::string_view name;  // as the colour dialogue asks for it
    std::uint8_t value = 0;
    bool operator==(const ShownColour&) const = default;
};

struct ShownArchiver {
    std::string extension;  // without the slot's trailing blanks
    std::string extract;    // the three commands with their keywords, as the dialogue shows them
    std::string second;
    std::string third;
    bool file_list = false;  // the third command is empty
    bool operator==(const ShownArchiver&) const = default;
};

struct ShowReport {
    std::vector<DriveMapping> drives;
    std::string path;                 // the DOS PATH
    std::string path_from;            // where it came from, as PathOriginName gives it
    std::string current_directory;    // "C:\KEL"
    std::array<PlacedFile, 3> files;  // where each was found, by InstallationFileKind
    std::string kel_directory;        // with its trailing backslash
    std::string editor;
    std::array<ShownColour, kColourCount> colours;
    std::uint8_t display_options = 0;      // the byte as KEL.COM holds it
    std::vector<ShownArchiver> archivers;  // in table order
    std::vector<std::string> problems;     // what DOS would not find; GatherShowReport looks
};

struct ShowGathering {
    bool found = false;   // the report is complete
    std::string message;  // otherwise: the message of a normal run on the missing or damaged file
    IoFailure failure;    // or the read that failed
    // Where the drives, the PATH and the current directory are always filled in.
    ShowReport report;
    std::string error;              // the message as one line
    bool launcher_missing = false;  // the message is that KEL.COM is not found
};

// Finds and loads the installation as a normal run does, writing nothing anywhere.
ShowGathering GatherShowReport(const HostOptions& options, DosView& view);

// A command template as the report shows it: its codes as the keywords, in UTF-8.
std::string ShownCommand(const std::string& command_template);

// The report of an installation already loaded through the view.
ShowReport ShowLoadedInstallation(const HostOptions& options, const DosView& view,
                                  const InstallationState& state);
// Its settings alone, from the KEL directory on, into a report whose other parts stay.
void ShowSettings(const InstallationState& state, ShowReport& report);

// What a load that found no usable installation says: its message, and the drives, the
// PATH and the current directory of the search.
ShowGathering GatherMissingInstallation(const HostOptions& options, const DosView& view,
                                        const InstallationLoad& load);
// Its lines for standard error, each with "kelconf: ": the message as one line, then, when
// KEL.COM is what is missing, where it was looked for.
std::string MissingInstallationLines(const ShowGathering& gathering);

// Where KEL.COM was looked for: the current directory, and the PATH with where it came from.
std::string LauncherSearchNote(const ShowReport& report);
