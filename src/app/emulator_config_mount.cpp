#include "app/emulator_config_mount.h"

#include <algorithm>
#include <system_error>

#include "app/home_folder.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_files.h"
#include "platform/host/host_text_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDriveSettingsCapacity = std::size_t{64} << 10;

// Blanks split the arguments; a double quote toggles quoting and is dropped.
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string argument;
    bool quoted = false;
    bool started = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (IsBlank(c) && !quoted) {
            if (started) {
                arguments.push_back(argument);
            }
            argument.clear();
            started = false;
        } else {
            argument += c;
            started = true;
        }
    }
    if (started) {
        arguments.push_back(argument);
    }
    return arguments;
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// "drives/.." ends in a separator, which the folder does not keep.
fs::path NormalFolder(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

void NoteRelativeFolders(ConfigRun& run, const ShellLine& line, const fs::path& base,
                         bool relative_to_file) {
    if (!run.noted_bases.insert(line.source.name + '\n' + HostPathText(base)).second) {
        return;
    }
    const std::string folder = HostPathText(base);
    if (relative_to_file) {
        Note(run, line,
             "a relative MOUNT -pr folder is taken from the folder of the "
             "configuration file, " +
                 folder);
    } else if (run.host.emulator_folder_given) {
        Note(run, line, "a relative MOUNT folder is taken from " + folder + ", the --emulator-dir");
    } else {
        Note(run, line,
             "a relative MOUNT folder is taken from the working directory, " + folder +
                 ", as the emulator takes it from the folder it starts in; --emulator-dir DIR "
                 "names that folder");
    }
}

void Mount(ConfigRun& run, const DriveMapping& mapping) {
    MapDrive(run.config.view, mapping);
}

void Unmount(ConfigRun& run, char letter) {
    DosView& view = run.config.view;
    if (DosDrive* drive = DriveOf(view, letter); drive != nullptr) {
        *drive = DosDrive{};
    }
    if (view.current_drive == letter) {
        view.current_drive = 'Z';  // as the emulators do
    }
}

// Why a written folder mounts nothing; empty when it may be mounted.
std::string WrongFolder(const std::string& written) {
    if (written.empty()) {
        return "is empty";
    }
    if (written.find('\0') != std::string::npos) {
        return "holds a NUL byte";
    }
    return {};
}

void SkipMissingFolder(ConfigRun& run, const ShellLine& line, const MountArguments& mount,
                       const std::string& written, const std::string& drive,
                       const std::string& folder) {
    std::string text =
        "MOUNT is skipped: the folder of drive " + drive + " is no folder: " + folder;
    const fs::path typed =
        HostPathOfText(ExpandHomeFolder(written, run.host.home, run.host.home_of_user));
    if (typed.is_relative() && !mount.relative_to_file) {
        const fs::path beside_file = NormalFolder(line.source.folder / typed);
        if (IsFolder(beside_file) && HostPathText(beside_file) != folder) {
            text += "; from the folder of the configuration file it is " +
                    HostPathText(beside_file) +
                    ": if the emulator starts there, give --emulator-dir " +
                    HostPathText(line.source.folder);
        }
    }
    Warn(run, line, text);
}

bool RefusedInSecureMode(ConfigRun& run, const ShellLine& line, const std::string& command) {
    if (run.secure_mode_origin.empty()) {
        return false;
    }
    Warn(run, line,
         command + " is refused, as the emulator refuses it after CONFIG -securemode (" +
             run.secure_mode_origin + ")");
    return true;
}

// The [drive] settings of drives/L.conf: read-only, the type, and another letter.
struct DriveSettings {
    bool read_only = false;
    std::string type = "dir";
    char letter = 0;  // 0: the folder's own
};

DriveSettings ReadDriveSettings(ConfigRun& run, const fs::path& file) {
    DriveSettings settings;
    const HostTextRead read = ReadHostTextFile(file, kDriveSettingsCapacity);
    if (!read.done) {
        return settings;
    }
    const LineSource source{HostPathText(file), file.parent_path(), {}, 0};
    std::string_view text = read.text;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || line.front() == '[' || equals == line.npos) {
            continue;
        }
        const std::string key = LowerCaseAscii(std::string(Trimmed(line.substr(0, equals))));
        const std::string value = LowerCaseAscii(std::string(Trimmed(line.substr(equals + 1))));
        if (key == "readonly") {
            settings.read_only = value == "true" || value == "on" || value == "yes" || value == "1";
        } else if (key == "type") {
            settings.type = value;
        } else if (key == "override_drive") {
            settings.letter = DriveLetterOf(value);
        } else if (key != "label" && key != "verbose" && !value.empty()) {
            Warn(run, {source, number, line}, key + kNotFollowed);
        }
    }
    return settings;
}

// drives/c, else drives/C.
fs::path AutomountFolder(const fs::path& drives, char letter) {
    const fs::path lower = drives / std::string(1, letter);
    return IsFolder(lower) ? lower : drives / std::string(1, UpperCaseLetter(letter));
}

}  // namespace

MountArguments ParseMountArguments(std::string_view rest,
                                   std::initializer_list<std::string_view> switches_with_value) {
    const std::vector<std::string> arguments = SplitArguments(rest);
    MountArguments mount;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = LowerCaseAscii(arguments[i]);
        if (argument.empty() || argument.front() != '-') {
            mount.places.push_back(arguments[i]);
            continue;
        }
        const bool has_value = std::find(switches_with_value.begin(), switches_with_value.end(),
                                         argument) != switches_with_value.end() &&
                               i + 1 < arguments.size();
        const std::string value = has_value ? arguments[++i] : std::string();
        if (argument == "-t") {
            mount.type = LowerCaseAscii(value);
        } else if (argument == "-u") {
            mount.unmount = true;
        } else if (argument == "-ro") {
            mount.read_only = true;
        } else if (argument == "-pr") {
            mount.relative_to_file = true;
        } else {
            mount.switches.push_back(has_value ? argument + " " + value : argument);
        }
    }
    return mount;
}

char DriveLetterOf(std::string_view text) {
    if ((text.size() == 1 || (text.size() == 2 && text[1] == ':')) && IsAsciiLetter(text[0])) {
        return UpperCaseLetter(text[0]);
    }
    return 0;
}

std::string HostFolderOf(ConfigRun& run, const ShellLine& line, const MountArguments& mount,
                         const std::string& written) {
    fs::path path = HostPathOfText(ExpandHomeFolder(written, run.host.home, run.host.home_of_user));
    if (path.is_relative()) {
        const fs::path& base =
            mount.relative_to_file ? line.source.folder : run.host.emulator_folder;
        NoteRelativeFolders(run, line, base, mount.relative_to_file);
        path = base / path;
    }
    return HostPathText(NormalFolder(path));
}

void RunMount(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    const MountArguments mount =
        ParseMountArguments(rest, {"-t", "-label", "-size", "-freesize", "-usecd"});
    if (mount.places.empty() || RefusedInSecureMode(run, line, "MOUNT")) {
        return;  // without arguments, MOUNT lists the drives
    }
    const char letter = DriveLetterOf(mount.places[0]);
    if (letter == 0) {
        Warn(run, line, "MOUNT is skipped: '" + mount.places[0] + "' is no drive letter");
        return;
    }
    if (mount.unmount) {
        Unmount(run, letter);
        return;
    }
    if (mount.places.size() < 2) {
        return;  // shows the usage
    }
    const std::string drive = std::string(1, letter) + ":";
    if (mount.type == "overlay") {
        Warn(run, line,
             "MOUNT -t overlay is skipped: an overlay lies over drive " + drive +
                 " and maps no drive of its own");
        return;
    }
    if (MappedDriveOf(run.config.view, letter) != nullptr) {
        Warn(run, line, "MOUNT is skipped: drive " + drive + " is mounted already");
        return;
    }
    const std::string& written = mount.places[1];
    if (const std::string wrong = WrongFolder(written); !wrong.empty()) {
        Warn(run, line, "MOUNT is skipped: the folder of drive " + drive + " " + wrong);
        return;
    }
    const std::string folder = HostFolderOf(run, line, mount, written);
    if (!IsFolder(HostPathOfText(folder))) {
        SkipMissingFolder(run, line, mount, written, drive, folder);
        return;
    }
    const bool read_only = mount.read_only || mount.type == "cdrom";
    Mount(run, {letter, folder, read_only, OriginOf(line)});
}

void RunImageMount(ConfigRun& run, const ShellLine& line, std::string_view /*rest*/) {
    if (!RefusedInSecureMode(run, line, "IMGMOUNT")) {
        Warn(run, line, "IMGMOUNT is skipped: a disk image is no folder");
    }
}

void MountAutomountFolders(ConfigRun& run) {
    const fs::path drives = run.host.emulator_folder / "drives";
    if (!IsFolder(drives)) {
        return;
    }
    for (char letter = 'a'; letter < 'z'; ++letter) {
        const fs::path folder = AutomountFolder(drives, letter);
        if (!IsFolder(folder)) {
            continue;
        }
        fs::path settings_file = folder;
        settings_file += ".conf";
        const DriveSettings settings = ReadDriveSettings(run, settings_file);
        const char target = settings.letter != 0 ? settings.letter : UpperCaseLetter(letter);
        const std::string shown = HostPathText(NormalFolder(folder));
        const std::string drive = std::string{target, ':'};
        if (settings.type == "overlay") {
            run.config.warnings.push_back(shown + ": the automount of drive " + drive +
                                          " is skipped: an overlay maps no drive of its own");
            continue;
        }
        if (MappedDriveOf(run.config.view, target) != nullptr) {
            run.config.warnings.push_back(shown + ": the automount of drive " + drive +
                                          " is skipped: the drive is mounted already");
            continue;
        }
        Mount(run, {target, shown, settings.read_only || settings.type == "cdrom", "automount"});
        run.config.notes.push_back("drive " + drive + " is " + shown +
                                   ", as the emulator's automount mounts it ([dosbox] "
                                   "automount = false turns it off)");
    }
}
