#include "app/show_report.h"

#include <cstddef>

#include "app/discovery.h"
#include "install/setting_words.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/folder_listings.h"
#include "platform/screen/transcript.h"

namespace {

ShownFile ShowFile(const DosView& view, const InstallationState& state, InstallationFileKind kind) {
    const std::string& dos_path = FileOf(state, kind).dos_path;
    const HostLocation location = LocateDosPath(view, dos_path, DosEntryKind::kFile);
    return {InstallationFileName(kind), Cp437ToUtf8(dos_path), location.host.string()};
}

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ShowCommand(const std::string& command_template) {
    return Cp437ToUtf8(DecodePlaceholders(command_template));
}

std::vector<ShownArchiver> ShowArchivers(const InstallationState& state) {
    std::vector<ShownArchiver> archivers;
    const ExtensionTable& table = state.extension_table;
    for (int index = 0; index <= table.last_index; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const ArchiverEntry& entry = state.archiver_entries.at(at);
        archivers.push_back({
            Cp437ToUtf8(WithoutTrailingBlanks(std::string(SlotText(table.slots[at])))),
            ShowCommand(entry.extract_command),
            ShowCommand(entry.second_command),
            ShowCommand(entry.third_command),
            entry.third_command.empty(),
        });
    }
    return archivers;
}

ShowReport ShowFound(const HostOptions& options, const DosView& view,
                     const InstallationState& state) {
    ShowReport report;
    report.drives = options.drives;
    report.path = Cp437ToUtf8(view.path_variable);
    report.current_directory = Cp437ToUtf8(CurrentDirectory(view));
    report.files = {ShowFile(view, state, InstallationFileKind::kLauncher),
                    ShowFile(view, state, InstallationFileKind::kMainImage),
                    ShowFile(view, state, InstallationFileKind::kCommandFile)};
    report.kel_directory = Cp437ToUtf8(state.data_directory);
    report.editor = Cp437ToUtf8(EditorText(state.main_image));
    for (std::size_t index = 0; index < report.colours.size(); ++index) {
        report.colours[index] = {kColourEntryNames[index],
                                 ColourAttribute(state.main_image, index)};
    }
    report.display_options = state.working_display_options;
    report.archivers = ShowArchivers(state);
    return report;
}

// The message as a run's transcript shows it.
std::string MessageText(const std::vector<std::string>& message) {
    std::string text;
    for (const std::string& line : message) {
        text += TranscriptText(line) + "\n";
    }
    return text;
}

}  // namespace

// The report looks at the folders that loading has listed; each is read once.
ShowGathering GatherShowReport(const HostOptions& options, DosView& view) {
    const KeptFolderListings kept(view);
    const InstallationLoad load = LoadInstallation(view);
    ShowGathering gathering;
    if (!Found(load)) {
        gathering.message = MessageText(load.message);
        gathering.failure = load.failure;
        return gathering;
    }
    gathering.found = true;
    gathering.report = ShowFound(options, view, load.state);
    return gathering;
}
