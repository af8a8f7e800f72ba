/*
 * Turns the command line and a few environment values into one run, in which the first case that
 * matches decides the exit status. Help and version are answered before the configuration notes
 * are written; a usage error or a refused image ends the run after them. Then come a report of the
 * installation, scripted changes, or the dialogue when neither was asked for.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/checked_output.h"
#include "app/dialogue_run.h"
#include "app/error_lines.h"
#include "app/host_options.h"
#include "app/image_drives.h"
#include "app/scripted_settings.h"
#include "app/show_installation.h"
#include "platform/host/host_files.h"

namespace {

// Warnings of the configuration files always; the notes on what was found unless quiet.
void WriteHostNotes(const HostOptions& options) {
    for (const std::string& warning : options.warnings) {
        WriteErrorLine("kelconf: " + warning);
    }
    for (const std::string& note : options.notes) {
        if (!options.run.quiet) {
            WriteErrorLine("kelconf: " + note);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    // The values are matched to the fields by position, so their order must follow
    // HostEnvironment. std::getenv gives null, not empty text, for an unset variable.
    const HostEnvironment environment{std::getenv("KELCONF_DRIVES"), std::getenv("KELCONF_PATH"),
                                      std::getenv("HOME"),           std::getenv("XDG_CONFIG_HOME"),
                                      HostWorkingDirectory(error),   ConventionsOfThisHost()};
    // A reference into environment, which lives until main returns and so outlasts each run
    // started below.
    const std::filesystem::path& working_directory = environment.working_directory;
    const HostOptions options = ParseHostOptions(arguments, environment);
    if (options.run.show_help) {
        return FinishReport(UsageText(), 0);
    }
    if (options.run.show_version) {
        return FinishReport("kelconf " KELCONF_VERSION "\n", 0);
    }
    WriteHostNotes(options);  // the warnings also tell why a configuration mounted nothing
    if (!options.usage_error.empty()) {
        WriteErrorLine("kelconf: " + options.usage_error);
        WriteErrorLine("Try 'kelconf --help' for more information.");
        return kUsageErrorStatus;
    }
    if (!options.image_refusal.empty()) {
        WriteErrorLine("kelconf: " + options.image_refusal);
        return kImageRefusedStatus;
    }
    if (options.run.show != ShowMode::kNone) {
        std::string report;
        std::string errors;
        const int status = ShowInstallation(options, working_directory, report, errors);
        WriteErrorLines(errors);
        return FinishReport(report, status);
    }
    if (IsScripted(options.run)) {
        std::string report;
        std::string errors;
        const int status = RunScriptedSettings(options, working_directory, report, errors);
        WriteErrorLines(errors);
        // For a script that writes no report the status is returned directly, and whatever stands
        // in report is dropped.
        return WritesReport(options.run.script) ? FinishReport(report, status) : status;
    }

    return RunDialogueOnHost(options, working_directory);
}
