#include "app/emulator_config.h"

#include <algorithm>
#include <iterator>

#include "app/emulator_config_mount.h"
#include "app/emulator_config_shell.h"
#include "platform/dos/dos_text.h"

namespace {

// The sections that DOSBox, DOSBox Staging or DOSBox-X know. A header of any other name
// changes no section, as in the emulators: the autoexec goes on after it.
bool IsKnownSection(std::string_view name) {
    static constexpr std::string_view kSections[] = {
        "4DOS",
        "AUTOEXEC",
        "CAPTURE",
        "COMPOSITE",
        "CONFIG",
        "CPU",
        "DOS",
        "DOSBOX",
        "DOSV",
        "ETHERNET",
        "FDC, PRIMARY",
        "FLUIDSYNTH",
        "GUS",
        "IDE, PRIMARY",
        "IDE, SECONDARY",
        "IDE, TERTIARY",
        "IDE, QUATERNARY",
        "IMFC",
        "INNOVA",
        "INNOVATION",
        "IPX",
        "JOYSTICK",
        "KEYBOARD",
        "LOG",
        "MAPPER",
        "MIDI",
        "MIXER",
        "MOUSE",
        "MT32",
        "NE2000",
        "PARALLEL",
        "PC98",
        "PCSPEAKER",
        "PRINTER",
        "REELMAGIC",
        "RENDER",
        "SBLASTER",
        "SDL",
        "SERIAL",
        "SPEAKER",
        "TTF",
        "VIDEO",
        "VOODOO",
        "VSYNC",
        "OPL",
    };
    return std::find(std::begin(kSections), std::end(kSections), name) != std::end(kSections);
}

// Calls each(section, number, line) for every line that is no comment and no section
// header, with the section it stands in (upper case; empty before the first header), until
// each returns false.
template <typename Each>
void ForEachSectionLine(std::string_view text, Each each) {
    std::string section;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#' || line.front() == '%') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string name = close == std::string_view::npos
                                         ? ""
                                         : UpperCaseAscii(Trimmed(line.substr(1, close - 1)));
            if (IsKnownSection(name)) {
                section = name;
            }
            continue;  // a line that begins with '[' is never a command
        }
        if (!each(std::string_view(section), number, line)) {
            return;
        }
    }
}

// "key = value": the key in lower case and the value, each without blanks around it.
std::pair<std::string, std::string_view> KeyAndValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return {LowerCaseAscii(std::string(line)), {}};
    }
    return {LowerCaseAscii(std::string(Trimmed(line.substr(0, equals)))),
            Trimmed(line.substr(equals + 1))};
}

bool IsFalse(std::string_view value) {
    const std::string lower = LowerCaseAscii(std::string(value));
    return lower == "false" || lower == "off" || lower == "no" || lower == "0";
}

// DOSBox-X's [config] is its CONFIG.SYS: "set NAME = VALUE" sets a variable before the
// autoexec runs, as written.
void RunConfigSysLine(ConfigRun& run, const ShellLine& line) {
    const std::string_view text = line.text;
    if (text.size() < 4 || UpperCaseAscii(text.substr(0, 3)) != "SET" || !IsBlank(text[3])) {
        return;
    }
    const auto [name, value] = KeyAndValue(text.substr(4));
    if (!name.empty() && text.find('=') != std::string_view::npos) {
        SetVariable(run, line, UpperCaseAscii(name), value);
    }
}

// What the emulator takes from a file before anything runs: [dosbox] automount, whose last
// setting wins, and the SET lines of [config].
void ReadStartSettings(ConfigRun& run, const ConfigFileText& file, bool& automount) {
    const LineSource source{file.name, file.folder, {}, 0};
    ForEachSectionLine(file.text, [&](std::string_view section, int number, std::string_view text) {
        if (section == "DOSBOX") {
            const auto [key, value] = KeyAndValue(text);
            if (key == "automount") {
                automount = !IsFalse(value);
            }
        } else if (section == "CONFIG") {
            RunConfigSysLine(run, {source, number, text});
        }
        return true;
    });
}

void RunAutoexec(ConfigRun& run, const ConfigFileText& file) {
    const LineSource source{file.name, file.folder, {}, 0};
    ForEachSectionLine(file.text, [&](std::string_view section, int number, std::string_view text) {
        if (section == "AUTOEXEC") {
            RunShellLine(run, {source, number, text});
        }
        return !run.stopped;
    });
}

}  // namespace

EmulatorConfig RunEmulatorConfig(const std::vector<ConfigFileText>& files, const ConfigHost& host) {
    EmulatorConfig config;
    config.view.current_drive = 'Z';
    config.view.reads_only = true;
    config.view.leaves_cut_short_saves = true;
    ConfigRun run{config, host, {}, {}, false};
    bool automount = true;
    for (const ConfigFileText& file : files) {
        ReadStartSettings(run, file, automount);
    }
    if (automount && !files.empty()) {
        MountAutomountFolders(run);
    }
    for (const ConfigFileText& file : files) {
        if (!run.stopped) {
            RunAutoexec(run, file);
        }
    }
    return config;
}

std::string ConfiguredPath(const EmulatorConfig& config) {
    const auto found = config.variables.find("PATH");
    return found == config.variables.end() ? std::string() : found->second;
}

std::vector<DriveMapping> MountedDrives(const EmulatorConfig& config) {
    std::vector<DriveMapping> drives;
    for (const DosDrive& drive : config.view.drives) {
        if (drive.mapped) {
            drives.push_back(drive.mapping);
        }
    }
    return drives;
}
