#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Where the DOS emulators keep their configuration when none is named.
struct ConfigPlaces {
    std::filesystem::path working_directory;
    std::string home;              // HOME; empty: nothing below it is looked at
    std::string config_home;       // XDG_CONFIG_HOME as set; ~/.config when empty or relative
    std::string application_data;  // the host's folder of settings (LOCALAPPDATA); empty: none
};

struct ConfigCandidate {
    std::filesystem::path path;
    bool drive_folder = false;  // a folder that is drive C: itself, not a configuration file
};

// The places, in the order they are tried, as the user would look for them
// ("/home/u/.dosbox/dosbox-*.conf").
std::vector<std::string> DefaultConfigPlaces(const ConfigPlaces& places);

// What exists at those places, in the same order; of the files that one pattern
// matches, the newest version first.
std::vector<ConfigCandidate> FindDefaultConfigs(const ConfigPlaces& places);

// Versions compared by their numbers, not as text: "0.74-10" is newer than "0.74-9",
// which is newer than "0.74".
bool IsNewerVersion(std::string_view a, std::string_view b);
