/*
 * Reads one emulator configuration into memory, and walks the default places until one of them
 * settles the drives. The walk runs each file it can read through RunEmulatorConfig and stops at
 * the first that mounts a drive or that fails in a way that must end the run. A file passed over
 * leaves only notes or warnings in the options, and when no candidate is left the usage error
 * tells where the search went.
 */
#include "app/host_options_configuration.h"

#include "app/emulator_config_search.h"
#include "app/host_options_usage.h"
#include "platform/host/host_files.h"
#include "platform/host/host_text_file.h"
#include "platform/host/host_user.h"

namespace {

namespace fs = std::filesystem;

// Far above any configuration that people write, and far below what would hurt to hold.
constexpr std::size_t kConfigurationCapacity = std::size_t{8} << 20;

std::string NothingFound(const ConfigPlaces& places, const std::vector<std::string>& driveless,
                         HostConventions conventions) {
    std::string text =
        "no DOS drive is mapped, and no emulator configuration that mounts one "
        "was found. The places looked at:";
    for (const std::string& place : DefaultConfigPlaces(places)) {
        text += "\n  " + place;
    }
    for (const std::string& file : driveless) {
        text += "\n" + file + " mounts no drive";
    }
    return text + "\nTo go on, " + DriveAdvice(conventions);
}

}  // namespace

ConfigFileRead ReadConfigFile(const std::string& file, const HostEnvironment& environment) {
    fs::path path = HostPathOfText(file);
    if (path.is_relative()) {
        path = environment.working_directory / path;
    }
    const HostTextRead read = ReadHostTextFile(path, kConfigurationCapacity);
    if (!read.done) {
        return {false, {}, HostTextReadProblem(read, kConfigurationCapacity)};
    }
    // The name stays as written, while the folder comes from the path joined to the working
    // directory; lexically_normal drops "." and ".." by text alone, without following links.
    return {true, {file, path.parent_path().lexically_normal(), read.text}, {}};
}

void SearchDefaultPlaces(HostOptions& options, EmulatorConfig& config,
                         const HostEnvironment& environment, const ConfigHost& host) {
    const ConfigPlaces places{environment.working_directory,
                              environment.home != nullptr ? environment.home : "",
                              environment.config_home != nullptr ? environment.config_home : "",
                              LocalApplicationDataFolder()};
    std::vector<std::string> driveless;
    for (const ConfigCandidate& candidate : FindDefaultConfigs(places)) {
        const std::string file = HostPathText(candidate.path);
        if (candidate.drive_folder) {
            // A drive folder needs no configuration, so config stays as the caller made it.
            // Appending keeps the drives in order because MapDrives searches only while none is
            // mapped.
            options.drives.push_back({'C', file, false, file});
            options.notes.push_back("drive C: is " + file);
            return;
        }
        const ConfigFileRead read = ReadConfigFile(file, environment);
        if (!read.done) {
            options.notes.push_back("passed over " + file + ": " + read.problem);
            continue;
        }
        EmulatorConfig found = RunEmulatorConfig({read.file}, host);
        // An image mounted there that cannot be used now, or lacks the partition that
        // --partition names, stops the run as it would have with the file named.
        const bool stops = !found.image_refusal.empty() || !found.usage_error.empty();
        if (!MountedDrives(found).empty() || stops) {
            config = std::move(found);
            options.configuration_files.push_back(file);
            options.notes.push_back("using the emulator configuration " + file);
            return;
        }
        // The warnings of the file that is used travel in config and TakeConfig adds them; those
        // of a file that mounts nothing would be lost with found.
        options.warnings.insert(options.warnings.end(), found.warnings.begin(),
                                found.warnings.end());
        driveless.push_back(file);
    }
    // MapDrives tests this error before it takes the configuration, so the config left unfilled
    // here is not read.
    options.usage_error = NothingFound(places, driveless, environment.conventions);
}
