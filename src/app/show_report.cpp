#include "app/show_report.h"

#include <cstddef>
#include <sstream>

#include "app/discovery.h"
#include "dialogs/colour_dialogue.h"
#include "dialogs/command_templates.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/screen/console.h"
#include "platform/screen/stream_front_end.h"

namespace {

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ShowCommand(const std::string& command_template) {
    return Cp437ToUtf8(DecodePlaceholders(command_template));
}

std::vector<ShownArchiver> ShowArchivers(const InstallationState& state) {
    std::vector<ShownArchiver> archivers;
    for (int index = 0; index <= LastIndex(state.main_image); ++index) {
        const ArchiverEntry& entry = state.archiver_entries.at(static_cast<std::size_t>(index));
        archivers.push_back({
            Cp437ToUtf8(WithoutTrailingBlanks(ExtensionSlotText(state.main_image, index))),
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
    report.files = {PlaceDosFile(view, state.launcher_path),
                    PlaceDosFile(view, state.main_image_path),
                    PlaceDosFile(view, state.command_file_path)};
    report.kel_directory = Cp437ToUtf8(state.data_directory);
    report.editor = Cp437ToUtf8(EditorText(state.main_image));
    for (std::size_t index = 0; index < report.colours.size(); ++index) {
        report.colours[index] = {kColourEntryNames[index],
                                 state.main_image.bytes.at(kColourTableOffset + index)};
    }
    report.display_options = state.working_display_options;
    report.archivers = ShowArchivers(state);
    return report;
}

}  // namespace

ShowGathering GatherShowReport(const HostOptions& options, const DosView& view) {
    // Discovery's messages are caught as the transcript of a normal run would show them.
    std::istringstream no_input;
    std::ostringstream messages;
    StreamFrontEnd front_end(no_input, messages);
    Console console;
    console.front_end = &front_end;

    InstallationState state;
    const Discovery discovery = DiscoverInstallation(console, view, state);
    ShowGathering gathering;
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        gathering.message = messages.str();
        gathering.failure = discovery.failure;
        return gathering;
    }
    gathering.found = true;
    gathering.report = ShowFound(options, view, state);
    return gathering;
}
