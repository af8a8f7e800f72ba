#pragma once

#include <string>

#include "app/emulator_config.h"
#include "app/host_options.h"

// The emulator configurations of a run: those that --dosbox-conf names, read as a set, or
// the first of the default places that maps a drive.

// A configuration file read whole, or why it was not.
struct ConfigFileRead {
    bool done = false;
    ConfigFileText file;
    std::string problem;  // the host's reason, or kelconf's: "it is not a regular file"
};

ConfigFileRead ReadConfigFile(const std::string& file, const HostEnvironment& environment);

// The first default place that exists and maps a drive, with a note on each file passed
// over and the warnings of each that mounted nothing; a usage error when none maps one.
void SearchDefaultPlaces(HostOptions& options, EmulatorConfig& config,
                         const HostEnvironment& environment, const ConfigHost& host);
