// Any bytes as an emulator configuration file, read twice in a row as two stacked files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/emulator_config.h"
#include "fuzz_drive.h"

namespace {

// Every folder exists except those that say otherwise, so that MOUNT lines map drives.
ConfigHost FuzzHost() {
    return {"/home/u", [](const std::string& user) { return user == "ann" ? "/home/ann" : ""; },
            [](const std::filesystem::path& path) {
                return path.string().find("missing") == std::string::npos;
            }};
}

std::size_t LineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// "NAME:LINE" with a line of the file.
bool IsOrigin(std::string_view from, std::string_view name, std::size_t lines) {
    if (from.size() <= name.size() + 1 || !from.starts_with(name) || from[name.size()] != ':') {
        return false;
    }
    const std::string_view number = from.substr(name.size() + 1);
    std::size_t line = 0;
    for (const char c : number) {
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

void CheckConfig(const EmulatorConfig& config, std::string_view text) {
    const std::size_t lines = LineCount(text);
    std::string letters;
    for (const DriveMapping& drive : config.drives) {
        Require(drive.letter >= 'A' && drive.letter <= 'Z');
        Require(letters.find(drive.letter) == std::string::npos);
        letters += drive.letter;
        Require(std::filesystem::path(drive.folder).is_absolute());
        Require(IsOrigin(drive.from, "a.conf", lines) || IsOrigin(drive.from, "b.conf", lines));
    }
    Require(config.directories.size() == config.drives.size());
    for (const auto& [letter, directory] : config.directories) {
        Require(letters.find(letter) != std::string::npos);
        Require(IsDosDirectory(directory));
    }
    for (const std::string& warning : config.warnings) {
        Require(warning.starts_with("a.conf:") || warning.starts_with("b.conf:"));
    }
    Require(config.path_set || ConfiguredPath(config) == "Z:\\");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EmulatorConfig config;
    ReadEmulatorConfig(config, text, "a.conf", "/conf", FuzzHost());
    CheckConfig(config, text);
    ReadEmulatorConfig(config, text, "b.conf", "/conf/more", FuzzHost());
    CheckConfig(config, text);
    return 0;
}
