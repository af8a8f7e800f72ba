#include "app/host_options.h"

#include <algorithm>
#include <string_view>

#include "app/emulator_config.h"
#include "app/emulator_config_search.h"
#include "app/home_folder.h"
#include "platform/cp437.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_text_file.h"
#include "platform/host/host_user.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPathAndDirectorySummary =
    "The DOS PATH is --path, else the PATH the configuration sets, else KELCONF_PATH.\n"
    "The current DOS directory follows the working directory when it lies on a drive,\n"
    "else the one the configuration's autoexec leaves. The manual page, kelconf(1),\n"
    "tells the whole order.\n";

constexpr const char* kDriveOptions =
    "map the folder that your DOS sees as a drive with --drive C=DIR, name the emulator's "
    "configuration with --dosbox-conf FILE, or set KELCONF_DRIVES=\"C=DIR;D=DIR\"";

std::string HomeOf(const HostEnvironment& environment) {
    return environment.home != nullptr ? environment.home : "";
}

void PutDrive(HostOptions& options, const DriveMapping& drive) {
    for (DriveMapping& mapped : options.drives) {
        if (mapped.letter == drive.letter) {
            mapped = drive;
            return;
        }
    }
    options.drives.push_back(drive);
}

// "L=DIR" or "L:=DIR": a drive letter, either case, and an existing host folder. A letter
// that letters already holds is given twice.
std::string AddDrive(HostOptions& options, std::string_view mapping, const std::string& from,
                     std::string& letters, const std::string& home) {
    const std::size_t equals = mapping.size() > 2 && mapping[1] == ':' ? 2 : 1;
    if (mapping.size() <= equals + 1 || mapping[equals] != '=' || !IsAsciiLetter(mapping[0])) {
        return "a drive is mapped as L=DIR or L:=DIR, with a letter A to Z: '" +
               std::string(mapping) + "'";
    }
    const char letter = static_cast<char>(mapping[0] & ~0x20);
    if (letters.find(letter) != std::string::npos) {
        return std::string("drive ") + letter + ": is given twice";
    }
    letters += letter;
    const std::string folder =
        ExpandHomeFolder(std::string(mapping.substr(equals + 1)), home, HomeFolderOfUser);
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return std::string("the folder of drive ") + letter + ": does not exist: " + folder;
    }
    if (!fs::is_directory(folder, error)) {
        return std::string("the folder of drive ") + letter + ": is not a folder: " + folder;
    }
    PutDrive(options, {letter, fs::canonical(folder, error).string(), false, from});
    return {};
}

std::string AddDriveOptions(HostOptions& options, const std::vector<std::string>& mappings,
                            const std::string& home) {
    std::string letters;
    for (const std::string& mapping : mappings) {
        const std::string error = AddDrive(options, mapping, "--drive", letters, home);
        if (!error.empty()) {
            return "--drive: " + error;
        }
    }
    return {};
}

std::string AddDriveList(HostOptions& options, std::string_view list, const std::string& home) {
    std::string letters;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view mapping = list.substr(0, end);
        if (!mapping.empty()) {
            const std::string error = AddDrive(options, mapping, "KELCONF_DRIVES", letters, home);
            if (!error.empty()) {
                return "KELCONF_DRIVES: " + error;
            }
        }
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return {};
}

ConfigHost HostForConfig(const HostEnvironment& environment) {
    return {HomeOf(environment), HomeFolderOfUser, [](const fs::path& path) {
                std::error_code error;
                return fs::is_directory(path, error);
            }};
}

// False, with the host's reason, when the file cannot be read.
bool ReadConfigFile(EmulatorConfig& config, const std::string& file,
                    const HostEnvironment& environment, std::string& reason) {
    const fs::path path =
        fs::path(file).is_absolute() ? fs::path(file) : environment.working_directory / file;
    const HostTextRead read = ReadHostTextFile(path);
    if (!read.done) {
        reason = read.reason;
        return false;
    }
    ReadEmulatorConfig(config, read.text, file, path.parent_path().lexically_normal(),
                       HostForConfig(environment));
    return true;
}

void TakeConfig(HostOptions& options, const EmulatorConfig& config) {
    for (const DriveMapping& drive : config.drives) {
        PutDrive(options, drive);
    }
    for (const auto& [letter, directory] : config.directories) {
        if (directory != "\\") {
            options.configured_directories.push_back(std::string{letter, ':'} + directory);
        }
    }
    options.configured_drive =
        ConfiguredDriveOf(config, config.current_drive) != nullptr ? config.current_drive : 0;
    options.warnings.insert(options.warnings.end(), config.warnings.begin(), config.warnings.end());
}

std::string NothingFound(const ConfigPlaces& places, const std::vector<std::string>& driveless) {
    std::string text =
        "no DOS drive is mapped, and no emulator configuration that mounts one "
        "was found. The places looked at:";
    for (const std::string& place : DefaultConfigPlaces(places)) {
        text += "\n  " + place;
    }
    for (const std::string& file : driveless) {
        text += "\n" + file + " mounts no drive";
    }
    return text + "\nTo go on, " + kDriveOptions;
}

// The first default place that exists and maps a drive.
void SearchDefaultPlaces(HostOptions& options, EmulatorConfig& config,
                         const HostEnvironment& environment) {
    const ConfigPlaces places{environment.working_directory, HomeOf(environment),
                              environment.config_home != nullptr ? environment.config_home : "",
                              LocalApplicationDataFolder()};
    std::vector<std::string> driveless;
    for (const ConfigCandidate& candidate : FindDefaultConfigs(places)) {
        const std::string file = candidate.path.string();
        if (candidate.drive_folder) {
            PutDrive(options, {'C', file, false, file});
            options.search_note = "drive C: is " + file;
            return;
        }
        EmulatorConfig found;
        std::string reason;
        if (ReadConfigFile(found, file, environment, reason) && !found.drives.empty()) {
            config = found;
            options.configuration_files.push_back(file);
            options.search_note = "using the emulator configuration " + file;
            return;
        }
        driveless.push_back(file);
    }
    options.usage_error = NothingFound(places, driveless);
}

// --path, else the PATH that the configuration files set, else KELCONF_PATH; host text
// is UTF-8 and becomes DOS text as typed text does.
std::string ChoosePath(const CommandLineChoices& choices, const EmulatorConfig& config,
                       const char* path_variable) {
    if (choices.path_given) {
        return Utf8ToCp437(choices.path);
    }
    if (config.path_set) {
        return Utf8ToCp437(ConfiguredPath(config));
    }
    return path_variable != nullptr ? Utf8ToCp437(path_variable) : std::string();
}

void MapDrives(HostOptions& options, const CommandLineChoices& choices, EmulatorConfig& config,
               const HostEnvironment& environment) {
    for (const std::string& file : choices.configuration_files) {
        std::string reason;
        if (!ReadConfigFile(config, file, environment, reason)) {
            options.usage_error = "cannot read the emulator configuration " + file + ": " + reason;
            return;
        }
        options.configuration_files.push_back(file);
    }
    const bool options_map =
        !choices.drive_mappings.empty() || !choices.configuration_files.empty();
    if (!options_map && environment.drives_variable != nullptr) {
        options.usage_error =
            AddDriveList(options, environment.drives_variable, HomeOf(environment));
    }
    if (!options_map && options.usage_error.empty() && options.drives.empty()) {
        SearchDefaultPlaces(options, config, environment);
    }
    if (options.usage_error.empty()) {
        TakeConfig(options, config);
        options.usage_error = AddDriveOptions(options, choices.drive_mappings, HomeOf(environment));
    }
}

// The short form of the search that the manual page gives in full.
std::string SearchSummary(HostConventions conventions) {
    if (conventions == HostConventions::kWindows) {
        return "Without --drive and --dosbox-conf, KELCONF_DRIVES gives the drives\n"
               "(C=D:\\Games\\DOS;D=E:\\); without any of them, kelconf reads the first\n"
               "emulator configuration that mounts a drive: dosbox.conf or dosbox-x.conf in the\n"
               "working folder, %LOCALAPPDATA%\\DOSBox\\dosbox-staging.conf, then\n"
               "%LOCALAPPDATA%\\DOSBox\\dosbox-*.conf (newest version first).\n" +
               std::string(kPathAndDirectorySummary);
    }
    return "Without --drive and --dosbox-conf, KELCONF_DRIVES gives the drives\n"
           "(C=/home/u/dos;D=/mnt/cd); without any of them, kelconf reads the first\n"
           "emulator configuration that mounts a drive: dosbox.conf or dosbox-x.conf in the\n"
           "working directory, $XDG_CONFIG_HOME/dosbox/dosbox-staging.conf,\n"
           "~/.dosbox/dosbox-staging.conf, ~/.dosbox/dosbox-*.conf (newest version first),\n"
           "$XDG_CONFIG_HOME/dosbox-x/dosbox-x*.conf, else ~/.dosemu/drive_c is drive C:.\n" +
           std::string(kPathAndDirectorySummary);
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::string>& arguments,
                             const HostEnvironment& environment) {
    const CommandLineChoices choices = ParseCommandLineChoices(arguments);
    HostOptions options;
    options.run = choices.run;
    options.usage_error = choices.usage_error;
    if (options.run.show_help || options.run.show_version || !options.usage_error.empty()) {
        return options;
    }
    EmulatorConfig config;
    MapDrives(options, choices, config, environment);
    if (!options.usage_error.empty()) {
        return options;
    }
    if (options.drives.empty()) {
        options.usage_error = std::string(
                                  "no DOS drive is mapped: the emulator configuration "
                                  "mounts none; ") +
                              kDriveOptions;
        return options;
    }
    std::sort(options.drives.begin(), options.drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    options.path_variable = ChoosePath(choices, config, environment.path_variable);
    return options;
}

std::string UsageText() {
    return UsageTextFor(ConventionsOfThisHost());
}

std::string UsageTextFor(HostConventions conventions) {
    return OptionsHelpText() + "\n" + SearchSummary(conventions) +
           "\n"
           "Exit status: 0 when done (also after a missing installation file), the DOS error\n"
           "number after a failed read or write, 255 after Ctrl-C or the end of the input,\n"
           "64 for wrong options.\n";
}
