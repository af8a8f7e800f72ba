#include "app/discovery.h"

#include <string>

#include "platform/bounded_text.h"
#include "platform/dos_text.h"

namespace {

constexpr const char* kMustBeIn = "must be in the current directory or in ";

// A host working directory can lie deeper than DOS allows; a full path cut to 79
// characters would name another file or none, so such a path ends discovery.
bool ExpandFound(Console& console, const DosView& view, const std::string& found,
                 std::string& path) {
    path = ExpandPath(view, found);
    if (path.size() <= static_cast<std::size_t>(kPathCapacity)) {
        return true;
    }
    WriteLine(console, path + " is a path longer than 79 characters");
    return false;
}

Discovery Stop() {
    return {DiscoveryOutcome::kStop, {}};
}

Discovery Fatal(const IoFailure& failure) {
    return {DiscoveryOutcome::kStop, failure};
}

// A damaged file ends discovery like a missing one, with a message that names it.
Discovery ReportDamage(Console& console, const std::string& path, const std::string& damage) {
    WriteLine(console, path + " " + damage);
    return Stop();
}

void ReportMissing(Console& console, const char* name, const std::string& directory) {
    WriteLine(console, std::string(name) + " not found,");
    WriteText(console, kMustBeIn);
    WriteLine(console, directory);
}

}  // namespace

Discovery DiscoverInstallation(Console& console, const DosView& view, InstallationState& state) {
    state.previous_data_directory.clear();

    const std::string launcher_found = SearchFile(
        view, "KEL.COM", SearchListFromCurrentDirectory(view, GetEnvironment(view, "PATH")));
    if (launcher_found.empty()) {
        WriteLine(console, "KEL.COM not found, must be in the current directory or in your PATH");
        return Stop();
    }
    if (!ExpandFound(console, view, launcher_found, state.launcher_path)) {
        return Stop();
    }
    const LoadResult launcher = LoadLauncherImage(view, state.launcher_path, state.launcher);
    if (Failed(launcher.failure)) {
        return Fatal(launcher.failure);
    }
    if (!launcher.damage.empty()) {
        return ReportDamage(console, state.launcher_path, launcher.damage);
    }
    state.data_directory =
        WithoutTrailingBackslash(FindPathSlot(state.launcher).launcher_directory);

    const std::string search_list = SearchListFromCurrentDirectory(view, state.data_directory);
    const std::string main_found = SearchFile(view, "MAIN.KEL", search_list);
    if (main_found.empty()) {
        ReportMissing(console, "MAIN.KEL", state.data_directory);
        return Stop();
    }
    if (!ExpandFound(console, view, main_found, state.main_image_path)) {
        return Stop();
    }
    state.data_directory = state.main_image_path.substr(0, state.main_image_path.size() - 8);
    const LoadResult main_image = LoadMainImage(view, state.main_image_path, state.main_image);
    if (Failed(main_image.failure)) {
        return Fatal(main_image.failure);
    }
    if (!main_image.damage.empty()) {
        return ReportDamage(console, state.main_image_path, main_image.damage);
    }
    state.working_display_options = DisplayOptionsByte(state.launcher);

    const std::string command_file_found = SearchFile(view, "KEL.CFG", search_list);
    if (command_file_found.empty()) {
        ReportMissing(console, "KEL.CFG", state.data_directory);
        return Stop();
    }
    if (!ExpandFound(console, view, command_file_found, state.command_file_path)) {
        return Stop();
    }
    const LoadResult entries = LoadArchiverEntries(
        view, state.command_file_path, LastIndex(state.main_image), state.archiver_entries);
    if (Failed(entries.failure)) {
        return Fatal(entries.failure);
    }
    return {};
}
