#include "app/show_report.h"

#include <cstddef>

#include "app/discovery.h"
#include "install/setting_words.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/folder_listings.h"
#include "platform/screen/transcript.h"

namespace {

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<ShownArchiver> ShowArchivers(const InstallationState& state) {
    std::vector<ShownArchiver> archivers;
    const ExtensionTable& table = state.extension_table;
    for (int index = 0; index <= table.last_index; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const ArchiverEntry& entry = state.archiver_entries.at(at);
        archivers.push_back({
            Cp437ToUtf8(WithoutTrailingBlanks(std::string(SlotText(table.slots[at])))),
            ShownCommand(entry.extract_command),
            ShownCommand(entry.second_command),
            ShownCommand(entry.third_command),
            entry.third_command.empty(),
        });
    }
    return archivers;
}

}  // namespace

std::string LoadMessageText(const std::vector<std::string>& message) {
    std::string text;
    for (const std::string& line : message) {
        text += TranscriptText(line) + "\n";
    }
    return text;
}

std::string ShownCommand(const std::string& command_template) {
    return Cp437ToUtf8(DecodePlaceholders(command_template));
}

ShowReport ShowLoadedInstallation(const HostOptions& options, const DosView& view,
                                  const InstallationState& state) {
    ShowReport report;
    report.drives = options.drives;
    report.path = Cp437ToUtf8(view.path_variable);
    report.current_directory = Cp437ToUtf8(CurrentDirectory(view));
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        report.files[i] =
            PlaceDosFile(view, FileOf(state, static_cast<InstallationFileKind>(i)).dos_path);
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
    const KeptFolderListings kept(view);
    const InstallationLoad load = LoadInstallation(view);
    ShowGathering gathering;
    if (!Found(load)) {
        gathering.message = LoadMessageText(load.message);
        gathering.failure = load.failure;
        return gathering;
    }
    gathering.found = true;
    gathering.report = ShowLoadedInstallation(options, view, load.state);
    return gathering;
}
