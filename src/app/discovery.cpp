#include "app/discovery.h"

#include <string>

#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr const char* kMustBeIn = "must be in the current directory or in ";

// Where an installation file is looked for, and where its message says it must be.
struct Search {
    const char* name;
    std::string search_list;
    std::string directory;  // empty for KEL.COM, which is looked for in the PATH
};

void ReportMissing(Console& console, const Search& search) {
    if (search.directory.empty()) {
        WriteLine(console, std::string(search.name) + " not found, " + kMustBeIn + "your PATH");
        return;
    }
    WriteLine(console, std::string(search.name) + " not found,");
    WriteText(console, kMustBeIn);
    WriteLine(console, search.directory);
}

// A host working directory can lie deeper than DOS allows; a full path cut to 79
// characters would name another file or none, so such a path ends discovery.
bool ExpandFound(Console& console, const DosView& view, const std::string& found,
                 std::string& path) {
    path = ExpandPath(view, found);
    if (path.size() <= kPathCapacity) {
        return true;
    }
    WriteLine(console, path + " is a path longer than 79 characters");
    return false;
}

Discovery Stop() {
    return {DiscoveryOutcome::kStop, {}};
}

// Looks for one installation file, keeps its full path and loads it. A missing file,
// a path longer than DOS holds and a damaged file end discovery with a message that
// names the file; a failed read ends it with the failure.
template <typename Load>
Discovery FindAndLoad(Console& console, const DosView& view, const Search& search,
                      std::string& path, FileAsRead& as_read, Load load) {
    const std::string found = SearchFile(view, search.name, search.search_list);
    if (found.empty()) {
        ReportMissing(console, search);
        return Stop();
    }
    if (!ExpandFound(console, view, found, path)) {
        return Stop();
    }
    const LoadResult loaded = load(path);
    if (Failed(loaded.failure)) {
        return {DiscoveryOutcome::kStop, loaded.failure};
    }
    if (!loaded.damage.empty()) {
        WriteLine(console, path + " " + loaded.damage);
        return Stop();
    }
    as_read = loaded.as_read;
    return {};
}

}  // namespace

Discovery DiscoverInstallation(Console& console, const DosView& view, InstallationState& state) {
    state.previous_data_directory.clear();

    const Search launcher{
        "KEL.COM", SearchListFromCurrentDirectory(view, GetEnvironment(view, "PATH")), {}};
    Discovery discovery = FindAndLoad(
        console, view, launcher, state.launcher_path, state.launcher_read,
        [&](const std::string& path) { return LoadLauncherImage(view, path, state.launcher); });
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        return discovery;
    }

    // MAIN.KEL and KEL.CFG are looked for in the current directory, then in the one
    // that the launcher's path slot names.
    const std::string launcher_directory =
        WithoutTrailingBackslash(FindPathSlot(state.launcher).launcher_directory);
    const std::string search_list = SearchListFromCurrentDirectory(view, launcher_directory);
    discovery = FindAndLoad(
        console, view, {"MAIN.KEL", search_list, launcher_directory}, state.main_image_path,
        state.main_image_read,
        [&](const std::string& path) { return LoadMainImage(view, path, state.main_image); });
    if (discovery.outcome == DiscoveryOutcome::kStop) {
        return discovery;
    }
    // The data directory is where MAIN.KEL was found, and keeps its backslash.
    state.data_directory = DosDirectoryOf(state.main_image_path);
    state.working_display_options = DisplayOptionsByte(state.launcher);

    return FindAndLoad(console, view, {"KEL.CFG", search_list, state.data_directory},
                       state.command_file_path, state.command_file_read,
                       [&](const std::string& path) {
                           return LoadArchiverEntries(view, path, LastIndex(state.main_image),
                                                      state.archiver_entries);
                       });
}
