#include "app/emulator_config.h"

#include <algorithm>

#include "app/home_folder.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"

namespace {

// One configuration file on its way through the reader.
struct ConfigReader {
    EmulatorConfig& config;
    const ConfigHost& host;
    const std::string& name;
    const std::filesystem::path& folder;
    int line_number = 0;
    bool in_autoexec = false;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Origin(const ConfigReader& reader) {
    return reader.name + ":" + std::to_string(reader.line_number);
}

void Warn(ConfigReader& reader, const std::string& text) {
    reader.config.warnings.push_back(Origin(reader) + ": " + text);
}

bool IsMounted(const EmulatorConfig& config, char letter) {
    return ConfiguredDriveOf(config, letter) != nullptr;
}

// The command as the shell knows it: MOUNT, MOUNT.COM and Z:\MOUNT.COM are one.
std::string CommandName(std::string_view word) {
    std::string name = UpperCaseAscii(word);
    const std::size_t directory_end = name.find_last_of("\\:");
    if (directory_end != std::string::npos) {
        name.erase(0, directory_end + 1);
    }
    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
        if (name.size() > 4 && name.ends_with(extension)) {
            name.resize(name.size() - 4);
        }
    }
    return name;
}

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

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// %NAME% from the variables set so far, %% as %; a % without its closing one stays.
std::string ExpandVariables(const EmulatorConfig& config, std::string_view text) {
    std::string expanded;
    while (!text.empty()) {
        const std::size_t start = text.find('%');
        const std::size_t end = start == std::string_view::npos ? start : text.find('%', start + 1);
        if (end == std::string_view::npos) {
            expanded += text;
            break;
        }
        expanded += text.substr(0, start);
        const std::string name = UpperCaseAscii(text.substr(start + 1, end - start - 1));
        if (name.empty()) {
            expanded += '%';
        } else if (const auto found = config.variables.find(name);
                   found != config.variables.end()) {
            expanded += found->second;
        }
        text.remove_prefix(end + 1);
    }
    return expanded;
}

void SetVariable(ConfigReader& reader, const std::string& name, const std::string& value) {
    EmulatorConfig& config = reader.config;
    if (value.empty() && name != "PATH") {
        config.variables.erase(name);
    } else {
        config.variables[name] = value;
    }
    config.path_set = config.path_set || name == "PATH";
}

void RunSet(ConfigReader& reader, std::string_view rest) {
    rest = Trimmed(rest);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos || rest.front() == '/') {
        return;  // shows variables, or a switch that the emulator's shell alone knows
    }
    const std::string name = UpperCaseAscii(Trimmed(rest.substr(0, equals)));
    if (!name.empty()) {
        SetVariable(reader, name, ExpandVariables(reader.config, rest.substr(equals + 1)));
    }
}

void RunPath(ConfigReader& reader, std::string_view rest) {
    if (!rest.empty() && rest.front() == '=') {
        rest.remove_prefix(1);
    }
    rest = Trimmed(rest);
    if (rest.empty()) {
        return;  // shows the PATH
    }
    SetVariable(reader, "PATH", rest == ";" ? "" : ExpandVariables(reader.config, rest));
}

std::string ExpandHostFolder(const ConfigReader& reader, const std::string& written) {
    std::filesystem::path path(ExpandHomeFolder(written, reader.host.home, reader.host.home_of_user));
    if (path.is_relative()) {
        path = reader.folder / path;
    }
    path = path.lexically_normal();
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();  // "drives/.." ends in a separator
    }
    return path.string();
}

struct MountLine {
    std::vector<std::string> places;  // the drive, then the host folder
    std::string type = "dir";
    bool unmount = false;
    bool read_only = false;
};

// Switches go, with their values, wherever they stand.
MountLine ParseMount(std::string_view rest) {
    const std::vector<std::string> arguments = SplitArguments(rest);
    MountLine mount;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = LowerCaseAscii(arguments[i]);
        if (argument.empty() || argument.front() != '-') {
            mount.places.push_back(arguments[i]);
            continue;
        }
        const bool has_value = argument == "-t" || argument == "-label" || argument == "-size" ||
                               argument == "-freesize" || argument == "-usecd";
        if (argument == "-t" && i + 1 < arguments.size()) {
            mount.type = LowerCaseAscii(arguments[i + 1]);
        }
        mount.unmount = mount.unmount || argument == "-u";
        mount.read_only = mount.read_only || argument == "-ro";
        i += has_value ? 1 : 0;
    }
    return mount;
}

// "c" or "c:"; 0 when it is no drive.
char DriveLetter(std::string_view text) {
    if ((text.size() == 1 || (text.size() == 2 && text[1] == ':')) && IsAsciiLetter(text[0])) {
        return UpperCaseLetter(text[0]);
    }
    return 0;
}

void Unmount(EmulatorConfig& config, char letter) {
    std::erase_if(config.drives, [letter](const DriveMapping& d) { return d.letter == letter; });
    config.directories.erase(letter);
}

void RunMount(ConfigReader& reader, std::string_view rest) {
    const MountLine mount = ParseMount(rest);
    if (mount.places.empty()) {
        return;  // lists the mounted drives
    }
    const char letter = DriveLetter(mount.places[0]);
    if (letter == 0) {
        Warn(reader, "MOUNT is skipped: '" + mount.places[0] + "' is no drive letter");
        return;
    }
    if (mount.unmount) {
        Unmount(reader.config, letter);
        return;
    }
    if (mount.places.size() < 2) {
        return;
    }
    const std::string drive = std::string(1, letter) + ":";
    if (mount.type == "overlay") {
        Warn(reader, "MOUNT -t overlay is skipped: an overlay lies over drive " + drive +
                         " and maps no drive of its own");
        return;
    }
    if (IsMounted(reader.config, letter)) {
        Warn(reader, "MOUNT is skipped: drive " + drive + " is mounted already");
        return;
    }
    const std::string folder = ExpandHostFolder(reader, mount.places[1]);
    if (!reader.host.is_folder(folder)) {
        Warn(reader, "MOUNT is skipped: the folder of drive " + drive + " is no folder: " + folder);
        return;
    }
    const bool read_only = mount.read_only || mount.type == "cdrom";
    reader.config.drives.push_back({letter, folder, read_only, Origin(reader)});
    reader.config.directories[letter] = "\\";
}

// The directory that a CD path leads to from the drive's current one, as DOS resolves it:
// ".." stops at the root.
std::string ResolveDirectory(const std::string& current, std::string_view path) {
    std::string typed(path);
    std::replace(typed.begin(), typed.end(), '/', '\\');
    std::vector<std::string> names;
    if (typed.front() != '\\') {
        AppendDosNames(names, current);
    }
    AppendDosNames(names, typed);
    std::string directory;
    for (const std::string& name : names) {
        directory += "\\" + name;
    }
    return directory.empty() ? "\\" : directory;
}

void RunChangeDirectory(ConfigReader& reader, std::string_view rest) {
    std::string argument(Trimmed(rest));
    std::erase(argument, '"');
    char letter = reader.config.current_drive;
    std::string_view path = argument;
    if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        letter = UpperCaseLetter(path[0]);
        path.remove_prefix(2);
    }
    if (path.empty() || !IsMounted(reader.config, letter)) {
        return;  // shows the directory, or the drive does not exist
    }
    std::string& directory = reader.config.directories[letter];
    directory = ResolveDirectory(directory, path);
}

constexpr const char* kNotFollowed = " is not followed: the result may differ from the emulator's";

void RunCommand(ConfigReader& reader, std::string_view line) {
    if (line.front() == ':') {
        if (line.rfind("::", 0) != 0) {  // "::" is the batch files' comment
            Warn(reader, "the label " + std::string(line) + kNotFollowed);
        }
        return;
    }
    if (const char letter = DriveLetter(line); letter != 0 && line.size() == 2) {
        if (IsMounted(reader.config, letter)) {
            reader.config.current_drive = letter;
        }
        return;
    }
    const std::size_t word_end = line.find_first_of(" \t/=\"");
    const std::string command = CommandName(line.substr(0, word_end));
    const std::string_view rest =
        word_end == std::string_view::npos ? std::string_view{} : line.substr(word_end);
    if (command == "MOUNT") {
        RunMount(reader, rest);
    } else if (command == "IMGMOUNT") {
        Warn(reader, "IMGMOUNT is skipped: a disk image is no folder");
    } else if (command == "SET") {
        RunSet(reader, rest);
    } else if (command == "PATH") {
        RunPath(reader, rest);
    } else if (command == "CD" || command == "CHDIR") {
        RunChangeDirectory(reader, rest);
    } else if (command == "IF" || command == "GOTO" || command == "CALL") {
        Warn(reader, command + kNotFollowed);
    }
}

void ReadConfigLine(ConfigReader& reader, std::string_view line) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == '%') {
        return;
    }
    if (line.front() == '[') {
        const std::string_view section = line.substr(1, line.find(']') - 1);
        reader.in_autoexec = UpperCaseAscii(section) == "AUTOEXEC";
        return;
    }
    if (!reader.in_autoexec) {
        return;
    }
    if (line.front() == '@') {
        line = Trimmed(line.substr(1));
    }
    if (!line.empty()) {
        RunCommand(reader, line);
    }
}

}  // namespace

void ReadEmulatorConfig(EmulatorConfig& config, std::string_view text, const std::string& name,
                        const std::filesystem::path& folder, const ConfigHost& host) {
    ConfigReader reader{config, host, name, folder};
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        ++reader.line_number;
        ReadConfigLine(reader, text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

std::string ConfiguredPath(const EmulatorConfig& config) {
    const auto found = config.variables.find("PATH");
    return found == config.variables.end() ? std::string() : found->second;
}

const DriveMapping* ConfiguredDriveOf(const EmulatorConfig& config, char letter) {
    const auto found = std::find_if(config.drives.begin(), config.drives.end(),
                                    [letter](const DriveMapping& d) { return d.letter == letter; });
    return found == config.drives.end() ? nullptr : &*found;
}
