/*
 * Gathers what is known of an installation into a ShowReport, turning DOS texts into UTF-8 on the
 * way. GatherShowReport loads the installation through the view and then takes one of two paths: a
 * usable load is filled in with its files, settings and problems, while a failed one gets only the
 * drives, the PATH and the current directory, along with the load's message and failure. Both
 * paths start from ShowSearch, so they agree on where kelconf looked. MissingInstallationLines and
 * LauncherSearchNote then word a failed gathering from what it holds, without reading the disk
 * again.
 */
#include "app/show_report.h"

#include <cstddef>

#include "app/discovery.h"
#include "app/show_problems.h"
#include "install/setting_words.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/folder_listings.h"
#include "platform/screen/transcript.h"

namespace {

std::vector<ShownArchiver> ShowArchivers(const InstallationState& state) {
    std::vector<ShownArchiver> archivers;
    const ExtensionTable& table = state.extension_table;
    // last_index is the index of the last slot in use and not a count, so the loop includes it: 2
    // gives three archivers, and -1 would give none. The slot and the entry at one index belong
    // together.
    for (int index = 0; index <= table.last_index; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const ArchiverEntry& entry = state.archiver_entries.at(at);
        archivers.push_back({
            ShownExtension(table.slots[at]),
            ShownCommand(entry.extract_command),
            ShownCommand(entry.second_command),
            ShownCommand(entry.third_command),
            entry.third_command.empty(),
        });
    }
    return archivers;
}

// What is known before any file is looked for.
ShowReport ShowSearch(const HostOptions& options, const DosView& view) {
    ShowReport report;
    report.drives = options.drives;
    report.path = Cp437ToUtf8(view.path_variable);
    report.path_from = PathOriginName(options.path_origin);
    report.current_directory = Cp437ToUtf8(CurrentDirectory(view));
    return report;
}

// A file that loading found and read is placed where it was read, not looked for again.
PlacedFile PlacedAsRead(const DosView& view, const InstallationFile& file) {
    // The result is used without a check, so dos_path must begin with the letter of a drive that
    // the view maps. A file that was read through the view meets this.
    const DosDrive& drive = *MappedDriveOf(view, file.dos_path[0]);
    return {file.dos_path, drive.backend->HostText(file.as_read.place)};
}

// The message as a run's transcript shows it, each line ended as given.
std::string MessageText(const std::vector<std::string>& message, const char* line_end) {
    std::string text;
    for (const std::string& line : message) {
        text += TranscriptText(line) + line_end;
    }
    return text;
}

// The message of a normal run on a missing or damaged file, each line ended.
std::string LoadMessageText(const std::vector<std::string>& message) {
    return MessageText(message, "\n");
}

}  // namespace

std::string ShownCommand(const std::string& command_template) {
    return Cp437ToUtf8(DecodePlaceholders(command_template));
}

ShowReport ShowLoadedInstallation(const HostOptions& options, const DosView& view,
                                  const InstallationState& state) {
    ShowReport report = ShowSearch(options, view);
    // The position in report.files is the InstallationFileKind itself, so the enumerators must run
    // from 0 in step with the array.
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        report.files[i] = PlacedAsRead(view, FileOf(state, static_cast<InstallationFileKind>(i)));
    }
    ShowSettings(state, report);
    return report;
}

void ShowSettings(const InstallationState& state, ShowReport& report) {
    report.kel_directory = Cp437ToUtf8(state.data_directory);
    report.editor = Cp437ToUtf8(EditorText(state.main_image));
    for (std::size_t index = 0; index < report.colours.size(); ++index) {
        report.colours[index] = {kColourEntryNames[index],
                                 ColourAttribute(state.main_image, index)};
    }
    report.display_options = state.working_display_options;
    report.archivers = ShowArchivers(state);
}

// The report looks at the folders that loading has listed; each is read once.
ShowGathering GatherShowReport(const HostOptions& options, DosView& view) {
    // Must be made before the load and live until FindProblems is done, since both are to work
    // from the same listings of the view.
    const KeptFolderListings kept(view);
    const InstallationLoad load = LoadInstallation(view);
    if (!Found(load)) {
        return GatherMissingInstallation(options, view, load);
    }
    ShowGathering gathering;
    gathering.found = true;
    gathering.report = ShowLoadedInstallation(options, view, load.state);
    gathering.report.problems = FindProblems(view, load.state);
    return gathering;
}

ShowGathering GatherMissingInstallation(const HostOptions& options, const DosView& view,
                                        const InstallationLoad& load) {
    ShowGathering gathering;
    gathering.report = ShowSearch(options, view);
    gathering.message = LoadMessageText(load.message);
    // The same lines joined by blanks: "a" and "b" become "a b " here, and "a b" once the last
    // blank is dropped.
    gathering.error = MessageText(load.message, " ");
    // An empty message leaves no blank to drop, and pop_back on an empty string is undefined.
    if (!gathering.error.empty()) {
        gathering.error.pop_back();  // the last line's blank
    }
    gathering.failure = load.failure;
    // Only a launcher that was found has its path kept.
    gathering.launcher_missing =
        !load.message.empty() &&
        FileOf(load.state, InstallationFileKind::kLauncher).dos_path.empty();
    return gathering;
}

std::string MissingInstallationLines(const ShowGathering& gathering) {
    std::string lines = "kelconf: " + gathering.error + "\n";
    if (gathering.launcher_missing) {
        lines += LauncherSearchNote(gathering.report) + "\n";
    }
    return lines;
}

std::string LauncherSearchNote(const ShowReport& report) {
    std::string note = "kelconf: searched the current directory " + report.current_directory;
    // No origin means that no PATH was set at all, which differs from a PATH that was set but
    // holds nothing. The origin is therefore tested before the text.
    if (report.path_from.empty()) {
        return note + "; no PATH is set (by the emulator configuration, --path or KELCONF_PATH)";
    }
    if (report.path.empty()) {
        return note + "; the PATH from " + report.path_from + " is empty";
    }
    return note + " and the PATH " + report.path + ", from " + report.path_from;
}
