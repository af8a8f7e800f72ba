#include "app/host_options.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace {

std::string ExpandHome(const std::string& folder, const char* home) {
    if (home != nullptr && (folder == "~" || folder.rfind("~/", 0) == 0)) {
        return std::string(home) + folder.substr(1);
    }
    return folder;
}

// "L=DIR": a drive letter, either case, and an existing host folder.
std::string AddDrive(HostOptions& options, std::string_view mapping, const char* home) {
    if (mapping.size() < 3 || mapping[1] != '=' ||
        !std::isalpha(static_cast<unsigned char>(mapping[0]))) {
        return "a drive is mapped as L=DIR, with a letter A to Z: '" + std::string(mapping) + "'";
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mapping[0])));
    const std::string folder = ExpandHome(std::string(mapping.substr(2)), home);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return std::string("the folder of drive ") + letter + ": is not a folder: " + folder;
    }
    const std::string root = std::filesystem::canonical(folder, error).string();
    for (auto& drive : options.drives) {
        if (drive.first == letter) {
            drive.second = root;
            return {};
        }
    }
    options.drives.emplace_back(letter, root);
    return {};
}

std::string AddDriveList(HostOptions& options, std::string_view list, const char* home) {
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view mapping = list.substr(0, end);
        if (!mapping.empty()) {
            std::string error = AddDrive(options, mapping, home);
            if (!error.empty()) {
                return "KELCONF_DRIVES: " + error;
            }
        }
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return {};
}

// Splits "--name=value" and "--name value"; false when the value is missing.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& index, std::string_view name,
               std::string& value) {
    const std::string& argument = arguments[index];
    if (argument.size() > name.size() && argument[name.size()] == '=') {
        value = argument.substr(name.size() + 1);
        return true;
    }
    if (index + 1 >= arguments.size()) {
        return false;
    }
    value = arguments[++index];
    return true;
}

bool Names(const std::string& argument, std::string_view name) {
    return argument == name || (argument.rfind(name, 0) == 0 && argument.size() > name.size() &&
                                argument[name.size()] == '=');
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::string>& arguments, const char* drives_variable,
                             const char* path_variable, const char* home) {
    HostOptions options;
    bool path_given = false;
    for (std::size_t i = 0; i < arguments.size() && options.usage_error.empty(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (argument == "--help" || argument == "-h") {
            options.show_help = true;
        } else if (argument == "--version") {
            options.show_version = true;
        } else if (Names(argument, "--drive")) {
            options.usage_error = TakeValue(arguments, i, "--drive", value)
                                      ? AddDrive(options, value, home)
                                      : "--drive needs L=DIR";
        } else if (Names(argument, "--path")) {
            path_given = TakeValue(arguments, i, "--path", options.path_variable);
            if (!path_given) {
                options.usage_error = "--path needs a list of DOS directories";
            }
        } else if (Names(argument, "--screen-dump")) {
            if (!TakeValue(arguments, i, "--screen-dump", options.screen_dump_file)) {
                options.usage_error = "--screen-dump needs a file";
            }
        } else {
            options.usage_error = "unknown argument '" + argument + "'";
        }
    }
    if (options.show_help || options.show_version || !options.usage_error.empty()) {
        return options;
    }
    if (options.drives.empty() && drives_variable != nullptr) {
        options.usage_error = AddDriveList(options, drives_variable, home);
    }
    if (!path_given && path_variable != nullptr) {
        options.path_variable = path_variable;
    }
    if (options.usage_error.empty() && options.drives.empty()) {
        options.usage_error =
            "no DOS drive is mapped: map the folder that your DOS sees as a drive with "
            "--drive C=DIR, or set KELCONF_DRIVES=\"C=DIR;D=DIR\"";
    }
    return options;
}

std::string UsageText() {
    return "Usage: kelconf [--drive L=DIR]... [--path LIST] [--screen-dump FILE]\n"
           "Configure a KEL installation: colours, archiving programs, display options,\n"
           "the editor and the KEL directory, in the files KEL.COM, MAIN.KEL and KEL.CFG.\n"
           "\n"
           "  --drive L=DIR       DOS drive L is the host folder DIR (repeatable)\n"
           "  --path LIST         the DOS PATH, directories separated by ';'\n"
           "  --screen-dump FILE  write the final screen, text and attributes, to FILE\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Without --drive, KELCONF_DRIVES gives the drives (C=/home/u/dos;D=/mnt/cd);\n"
           "without --path, KELCONF_PATH gives the DOS PATH.\n"
           "The current DOS directory follows the working directory when it lies on a drive.\n"
           "\n"
           "Exit status: 0 when done (also after a missing installation file), the DOS error\n"
           "number after a failed read or write, 255 after Ctrl-C or the end of the input,\n"
           "64 for wrong options.\n";
}
