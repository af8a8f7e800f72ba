#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/home_folder.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/drive_mapping.h"

// What a DOS emulator has done by the time its [autoexec] has run, as it does it: the drives
// that its automount and the MOUNT lines map, the PATH that [config] and the autoexec set,
// and the current drive and directories that drive lines and CD leave. The files stack as
// the emulator stacks them: their autoexec sections join, and what one file mounted, set
// or changed holds in the next.

// A line of a configuration or batch file, as the notes after a move name it.
struct ConfigLineOrigin {
    std::string origin;  // "FILE:LINE"
    std::string text;    // the line as written, without its surrounding blanks
};

// A CD line that led to a directory.
struct DirectoryChange {
    ConfigLineOrigin line;
    std::string directory;  // where it led, in full: "C:\KEL"
};

struct EmulatorConfig {
    // The drives mounted, each with its current directory, read only for -t cdrom or -ro,
    // from the "FILE:LINE" of the MOUNT; the current drive, 'Z' while it is the emulator's
    // own drive. The view only reads, and serves the shell's lookups (CD, batch files).
    DosView view;
    std::map<std::string, std::string> variables{{"PATH", "Z:\\"}};  // upper-case names
    bool path_set = false;                           // a SET PATH or PATH line was read
    ConfigLineOrigin path_line;                      // the last of them
    std::vector<DirectoryChange> directory_changes;  // in the order run
    std::vector<std::string> warnings;               // "FILE:LINE: text", for standard error
    std::vector<std::string> notes;                  // what was assumed, unless quiet
    // A --partition that names no FAT partition of the image mounted: the options are wrong.
    std::string usage_error;
    // "FILE:LINE: text": a disk image mounted that cannot be used now stops the run.
    std::string image_refusal;
};

// The host around the reader: the home folders for ~ and ~user, the folder that the
// emulator starts in, from which relative MOUNT folders and the automount's drives/ are
// taken, and the partitions that the options choose for image drives.
struct ConfigHost {
    std::string home;         // empty: ~ stays as written
    HomeOfUser home_of_user;  // empty: no such user
    std::filesystem::path emulator_folder;
    bool emulator_folder_given = false;   // by --emulator-dir, else the working directory
    std::map<char, int> partitions = {};  // --partition, by drive letter: wins over partidx
};

// One configuration file: name as the user knows it, for "FILE:LINE"; its folder, from which
// MOUNT -pr takes a relative folder; and its text.
struct ConfigFileText {
    std::string name;
    std::filesystem::path folder;
    std::string text;
};

// Runs the files as the emulator starts with them: every file is read first, then the
// automount, the [config] SET lines and the joined autoexec run.
EmulatorConfig RunEmulatorConfig(const std::vector<ConfigFileText>& files, const ConfigHost& host);

std::string ConfiguredPath(const EmulatorConfig& config);
// The drives mounted, by letter.
std::vector<DriveMapping> MountedDrives(const EmulatorConfig& config);
