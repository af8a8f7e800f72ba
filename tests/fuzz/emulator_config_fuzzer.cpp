// Any bytes as an emulator configuration file, read alone and as two stacked files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/emulator_config.h"
#include "fuzz_drive.h"
#include "platform/dos/dos_path.h"

namespace {

// A home with a DOS folder, a batch file on it and the automount's folder, on the fuzz
// drive's private host folder, made once; relative MOUNT folders start from emu.
ConfigHost FuzzHost() {
    static const std::filesystem::path base = [] {
        const std::filesystem::path root = FuzzDrive().Root('C');
        for (const char* folder :
             {"home/u/dos/KEL/WORK", "home/ann/g", "emu/drives/c", "emu/cd", "conf/more"}) {
            std::filesystem::create_directories(root / folder);
        }
        // The batch file mounts D, changes to C: and to the directory given as its first argument,
        // then names itself, so input that starts it can reach the same batch file again from
        // within it.
        std::ofstream(root / "home/u/dos/GO.BAT") << "mount d ~/dos\r\nc:\r\ncd %1\r\ngo\r\n";
        std::ofstream(root / "emu/drives/c.conf") << "[drive]\ntype = cdrom\n";
        return root;
    }();
    // The lambda below holds its own copy of this path because the returned host outlives the
    // local string. A name other than ann gets an empty home.
    const std::string ann = (base / "home/ann").string();
    return {(base / "home/u").string(),
            [ann](const std::string& user) { return user == "ann" ? ann : ""; }, base / "emu",
            false};
}

std::size_t LineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// "NAME:LINE" with a line of the file.
bool IsOrigin(std::string_view from, std::string_view name, std::size_t lines) {
    // The length test comes first: it keeps the index of the colon in range and demands at least
    // one character after it.
    if (from.size() <= name.size() + 1 || !from.starts_with(name) || from[name.size()] != ':') {
        return false;
    }
    const std::string_view number = from.substr(name.size() + 1);
    std::size_t line = 0;
    for (const char c : number) {
        // Testing the value before each further digit keeps a long number from overflowing: with 3
        // lines, "45678" gives 4 and is refused at the 5.
        if (c < '0' || c > '9' || line > lines) {
            return false;
        }
        line = line * 10 + static_cast<std::size_t>(c - '0');
    }
    return line >= 1 && line <= lines;
}

// "\" or "\NAME\NAME": no empty name, no "." or "..", nothing in small letters.
bool IsDosDirectory(const std::string& directory) {
    if (directory == "\\") {
        return true;
    }
    if (directory.empty() || directory.front() != '\\') {
        return false;
    }
    std::string_view rest = std::string_view(directory).substr(1);
    for (;;) {
        const std::size_t end = rest.find('\\');
        // For "\KEL\WORK" this takes KEL, then WORK, where end is npos and substr runs to the end.
        // A trailing backslash, as in "\KEL\", leaves an empty name, which is refused.
        const std::string_view name = rest.substr(0, end);
        if (name.empty() || name == "." || name == ".." ||
            std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(end + 1);
    }
}

// "X:\NAME.BAT:LINE", the line of a batch file that the autoexec started.
bool IsBatchOrigin(std::string_view from) {
    return from.size() > 3 && from[1] == ':' && from[2] == '\\' &&
           from.find(".BAT:") != std::string_view::npos;
}

void CheckConfig(const EmulatorConfig& config, std::string_view text) {
    const std::size_t lines = LineCount(text);
    for (const DriveMapping& drive : MountedDrives(config)) {
        Require(drive.letter >= 'A' && drive.letter <= 'Z');
        Require(std::filesystem::path(drive.folder).is_absolute());
        Require(IsOrigin(drive.from, "a.conf", lines) || IsOrigin(drive.from, "b.conf", lines) ||
                IsBatchOrigin(drive.from) || drive.from == "automount");
        Require(IsDosDirectory(MappedDriveOf(config.view, drive.letter)->current_directory));
    }
    // Z may be current without a mapping; a different letter must have one.
    Require(config.view.current_drive == 'Z' ||
            MappedDriveOf(config.view, config.view.current_drive) != nullptr);
    for (const std::string& warning : config.warnings) {
        Require(warning.find(": ") != std::string::npos);
    }
    for (const auto& [name, value] : config.variables) {
        Require(!name.empty() && value.size() <= 4 * 255);  // 255 characters, in UTF-8
    }
    // Read as an implication: when the configuration set no path, the path must be just Z:\.
    Require(config.path_set || ConfiguredPath(config) == "Z:\\");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path conf = FuzzDrive().Root('C') / "conf";
    CheckConfig(RunEmulatorConfig({{"a.conf", conf, text}}, FuzzHost()), text);
    CheckConfig(
        RunEmulatorConfig({{"a.conf", conf, text}, {"b.conf", conf / "more", text}}, FuzzHost()),
        text);
    return 0;
}
