#pragma once

#include <string>

// One DOS drive as the user's DOS has it: a letter, the host folder that holds its files,
// and where the mapping came from. Options, emulator configurations and the DOS view all
// keep a drive in this one record.
struct DriveMapping {
    char letter = 'C';       // upper case
    std::string folder;      // the host folder, as the host names it
    bool read_only = false;  // a CD-ROM or a read-only mount: writes fail with 5
    std::string from;  // "--drive", "KELCONF_DRIVES", "FILE:LINE" of a MOUNT, or the folder found
};
