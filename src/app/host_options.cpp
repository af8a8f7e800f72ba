#include "app/host_options.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/home_folder.h"
#include "app/host_options_configuration.h"
#include "app/host_options_usage.h"
#include "app/image_drives.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_files.h"
#include "platform/host/host_user.h"

namespace {

namespace fs = std::filesystem;

std::string HomeOf(const HostEnvironment& environment) {
    return environment.home != nullptr ? environment.home : "";
}

// The drives stay in the order of their letters; a letter mapped again is mapped anew.
void PutDrive(HostOptions& options, const DriveMapping& drive) {
    auto at = options.drives.begin();
    while (at != options.drives.end() && at->letter < drive.letter) {
        ++at;
    }
    if (at != options.drives.end() && at->letter == drive.letter) {
        *at = drive;
        return;
    }
    options.drives.insert(at, drive);
}

// What a written host path names, a relative one taken from the working directory: its
// type, from one look, and for a folder or a regular file the host's canonical form.
struct ExistingEntry {
    fs::file_type type = fs::file_type::none;
    std::string canonical;
};

ExistingEntry LookAtHostPath(const std::string& written, const HostEnvironment& environment) {
    fs::path path = HostPathOfText(written);
    if (path.is_relative()) {
        path = environment.working_directory / path;
    }
    std::error_code error;
    ExistingEntry entry{fs::status(path, error).type(), {}};
    if (entry.type == fs::file_type::directory || entry.type == fs::file_type::regular) {
        entry.canonical = HostPathText(fs::canonical(path, error));
    }
    return entry;
}

// The canonical form of an existing folder; empty, with why, when it is none.
std::string ExistingFolder(const ExistingEntry& entry, std::string& problem) {
    if (entry.type == fs::file_type::none || entry.type == fs::file_type::not_found) {
        problem = "does not exist";
    } else if (entry.type != fs::file_type::directory) {
        problem = "is not a folder";
    } else {
        return entry.canonical;
    }
    return {};
}

void TakeImageNotes(HostOptions& options, const ImageDriveOpening& opening) {
    for (const std::string* said : {&opening.note, &opening.warning}) {
        if (!said->empty()) {
            options.warnings.push_back(*said);
        }
    }
}

// A disk image that kelconf cannot read is the option's fault, and a partition that it
// lacks that of --partition when that chose it; one that cannot be used now stops the run.
std::string AddImageDrive(HostOptions& options, DriveMapping mapping,
                          const std::map<char, int>& partitions) {
    const int partition = PartitionFor(partitions, mapping.letter, kFirstFatPartition);
    const ImageDriveOpening opening = OpenDriveImage(mapping, partition);
    TakeImageNotes(options, opening);
    switch (VerdictOf(opening, partitions, mapping.letter)) {
        case ImageVerdict::kPartitionOptionWrong:
            options.usage_error = "--partition: " + opening.message;
            break;
        case ImageVerdict::kNotUsable:
            return opening.message;
        case ImageVerdict::kRefused:
            options.image_refusal = opening.message;
            break;
        case ImageVerdict::kMapped:
            PutDrive(options, mapping);
            break;
    }
    return {};
}

// "L=DIR" or "L:=DIR": a drive letter, either case, and an existing host folder or disk
// image file. A letter that letters already holds is given twice.
std::string AddDrive(HostOptions& options, std::string_view mapping, const std::string& from,
                     std::string& letters, const HostEnvironment& environment,
                     const std::map<char, int>& partitions) {
    const DriveAssignment assignment = SplitDriveAssignment(mapping);
    if (assignment.letter == 0) {
        return "a drive is mapped as L=DIR or L:=DIR, with a letter A to Z: '" +
               std::string(mapping) + "'";
    }
    const char letter = assignment.letter;
    if (letters.find(letter) != std::string::npos) {
        return std::string("drive ") + letter + ": is given twice";
    }
    letters += letter;
    const std::string written =
        ExpandHomeFolder(std::string(assignment.value), HomeOf(environment), HomeFolderOfUser);
    const ExistingEntry entry = LookAtHostPath(written, environment);
    if (entry.type == fs::file_type::regular && !entry.canonical.empty()) {
        DriveMapping drive{letter, {}, false, from};
        drive.image = entry.canonical;
        return AddImageDrive(options, drive, partitions);
    }
    std::string problem;
    const std::string folder = ExistingFolder(entry, problem);
    if (folder.empty()) {
        return std::string("the folder of drive ") + letter + ": " + problem + ": " + written;
    }
    PutDrive(options, {letter, folder, false, from});
    return {};
}

// The drives of --drive or of KELCONF_DRIVES, each error named by where it was given.
template <typename Mappings>
std::string AddDrives(HostOptions& options, const Mappings& mappings, const std::string& from,
                      const HostEnvironment& environment, const std::map<char, int>& partitions) {
    std::string letters;
    for (const auto& mapping : mappings) {
        const std::string error =
            AddDrive(options, mapping, from, letters, environment, partitions);
        if (!error.empty()) {
            return from + ": " + error;
        }
        if (!options.usage_error.empty()) {
            return options.usage_error;
        }
    }
    return {};
}

// The canonical form of the folder that --emulator-dir names; empty when it is not given,
// and when it names no folder, with the usage error.
std::string EmulatorFolderOption(HostOptions& options, const std::string& written,
                                 const HostEnvironment& environment) {
    if (written.empty()) {
        return {};
    }
    std::string problem;
    const std::string folder = ExistingFolder(
        LookAtHostPath(ExpandHomeFolder(written, HomeOf(environment), HomeFolderOfUser),
                       environment),
        problem);
    if (folder.empty()) {
        options.usage_error = "--emulator-dir: " + written + " " + problem;
    }
    return folder;
}

// The folder that the emulator starts in: --emulator-dir, else the working directory. Made
// only for a configuration run, as drives that the options give alone need none.
ConfigHost HostForConfig(const std::string& emulator_folder, const HostEnvironment& environment,
                         const std::map<char, int>& partitions) {
    const bool given = !emulator_folder.empty();
    ConfigHost host{HomeOf(environment), HomeFolderOfUser,
                    given ? HostPathOfText(emulator_folder) : environment.working_directory, given};
    host.partitions = partitions;
    return host;
}

void TakeConfig(HostOptions& options, const EmulatorConfig& config) {
    for (const DriveMapping& drive : MountedDrives(config)) {
        PutDrive(options, drive);
        const std::string& directory = MappedDriveOf(config.view, drive.letter)->current_directory;
        if (directory != "\\") {
            options.configured_directories.push_back(std::string{drive.letter, ':'} + directory);
        }
    }
    const char current = config.view.current_drive;
    options.configured_drive = MappedDriveOf(config.view, current) != nullptr ? current : 0;
    options.directory_changes = config.directory_changes;
    options.warnings.insert(options.warnings.end(), config.warnings.begin(), config.warnings.end());
    options.notes.insert(options.notes.end(), config.notes.begin(), config.notes.end());
    options.usage_error = config.usage_error;
    options.image_refusal = config.image_refusal;
}

// The --dosbox-conf files as one set, as the emulator stacks them.
bool ReadNamedConfigs(HostOptions& options, const CommandLineChoices& choices,
                      std::vector<ConfigFileText>& files, const HostEnvironment& environment) {
    for (const std::string& file : choices.configuration_files) {
        ConfigFileRead read = ReadConfigFile(file, environment);
        if (!read.done) {
            options.usage_error =
                "cannot read the emulator configuration " + file + ": " + read.problem;
            return false;
        }
        files.push_back(std::move(read.file));
        options.configuration_files.push_back(file);
    }
    return true;
}

// A configuration lives on the heap: it holds a whole view of the drives, which would put
// every call made while the options are read that much deeper into the stack.
using ConfigRead = std::unique_ptr<EmulatorConfig>;

// The files named, else the first of the default places that maps a drive. Out of line, so
// that the configuration returned is on the stack only while one is read.
[[gnu::noinline]] ConfigRead RunConfigs(HostOptions& options,
                                        const std::vector<ConfigFileText>& files,
                                        const HostEnvironment& environment,
                                        const ConfigHost& host) {
    if (!files.empty()) {
        return std::make_unique<EmulatorConfig>(RunEmulatorConfig(files, host));
    }
    ConfigRead config = std::make_unique<EmulatorConfig>();
    SearchDefaultPlaces(options, *config, environment, host);
    return config;
}

// The configuration read, or searched for in the default places, is config; none where
// the drives come from the options or from KELCONF_DRIVES alone.
void MapDrives(HostOptions& options, const CommandLineChoices& choices, ConfigRead& config,
               const HostEnvironment& environment, const std::map<char, int>& partitions) {
    const std::string emulator_folder =
        EmulatorFolderOption(options, choices.emulator_folder, environment);
    std::vector<ConfigFileText> files;
    if (!options.usage_error.empty() || !ReadNamedConfigs(options, choices, files, environment)) {
        return;
    }
    const bool options_map = !choices.drive_mappings.empty() || !files.empty();
    if (!options_map && environment.drives_variable != nullptr) {
        options.usage_error = AddDrives(options, ListEntries(environment.drives_variable),
                                        "KELCONF_DRIVES", environment, partitions);
    }
    // An image of KELCONF_DRIVES that is refused stops the run, as one of --drive does.
    const bool search = !options_map && options.usage_error.empty() &&
                        options.image_refusal.empty() && options.drives.empty();
    if (!files.empty() || search) {
        config = RunConfigs(options, files, environment,
                            HostForConfig(emulator_folder, environment, partitions));
    }
    if (options.usage_error.empty() && config) {
        TakeConfig(options, *config);
    }
    if (options.usage_error.empty()) {
        options.usage_error =
            AddDrives(options, choices.drive_mappings, "--drive", environment, partitions);
    }
}

// Each --partition names a drive that is a disk image; each image drive was opened with it.
std::string CheckPartitionChoices(const HostOptions& options,
                                  const std::map<char, int>& partitions) {
    for (const auto& choice : partitions) {
        const char letter = choice.first;
        const auto drive =
            std::find_if(options.drives.begin(), options.drives.end(),
                         [&](const DriveMapping& mapped) { return mapped.letter == letter; });
        const std::string name = std::string("--partition: drive ") + letter + ": ";
        if (drive == options.drives.end()) {
            return name + "is not mapped";
        }
        if (drive->image.empty()) {
            return name + "is the folder " + drive->folder + ", which has no partitions";
        }
    }
    return {};
}

// --path, else the PATH that the configuration files set, else KELCONF_PATH; host text
// is UTF-8 and becomes DOS text as typed text does.
void ChoosePath(HostOptions& options, const CommandLineChoices& choices, const ConfigRead& config,
                const char* path_variable) {
    if (choices.path_given) {
        options.path_variable = Utf8ToCp437(choices.path);
        options.path_origin.source = PathSource::kOption;
    } else if (config && config->path_set) {
        options.path_variable = Utf8ToCp437(ConfiguredPath(*config));
        options.path_origin = {PathSource::kConfiguration, config->path_line};
    } else if (path_variable != nullptr) {
        options.path_variable = Utf8ToCp437(path_variable);
        options.path_origin.source = PathSource::kEnvironment;
    }
}

}  // namespace

std::string PathOriginName(const PathOrigin& origin) {
    switch (origin.source) {
        case PathSource::kConfiguration:
            return origin.line.origin;
        case PathSource::kOption:
            return "--path";
        case PathSource::kEnvironment:
            return "KELCONF_PATH";
        default:
            return {};
    }
}

HostOptions ParseHostOptions(const std::vector<std::string>& arguments,
                             const HostEnvironment& environment) {
    CommandLineChoices choices = ParseCommandLineChoices(arguments);
    HostOptions options;
    options.run = std::move(choices.run);
    options.usage_error = std::move(choices.usage_error);
    if (options.run.show_help || options.run.show_version || !options.usage_error.empty()) {
        return options;
    }
    std::map<char, int> partitions;
    options.usage_error = ParsePartitionChoices(choices.partition_choices, partitions);
    if (!options.usage_error.empty()) {
        return options;
    }
    ConfigRead config;
    MapDrives(options, choices, config, environment, partitions);
    if (options.usage_error.empty() && options.image_refusal.empty()) {
        options.usage_error = CheckPartitionChoices(options, partitions);
    }
    if (!options.usage_error.empty() || !options.image_refusal.empty()) {
        return options;
    }
    if (options.drives.empty()) {
        options.usage_error = "no DOS drive is mapped: the emulator configuration mounts none; " +
                              DriveAdvice(environment.conventions);
        return options;
    }
    ChoosePath(options, choices, config, environment.path_variable);
    return options;
}
