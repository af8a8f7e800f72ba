#include "app/discovery.h"

#include <string>
#include <utility>

#include "platform/bounded_text.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/folder_listings.h"

namespace {

constexpr const char* kMustBeIn = "must be in the current directory or in ";

// Where an installation file is looked for, and where its message says it must be.
struct Search {
    InstallationFileKind kind;
    std::string search_list;
    std::string directory;  // empty for KEL.COM, which is looked for in the PATH
};

std::vector<std::string> MissingMessage(const Search& search) {
    const std::string name(InstallationFileName(search.kind));
    if (search.directory.empty()) {
        return {name + " not found, " + kMustBeIn + "your PATH"};
    }
    return {name + " not found,", kMustBeIn + search.directory};
}

// Each kind of file is read by its own loader, into its record in the state.
LoadResult LoadFileOfKind(InstallationState& state, const DosView& view, InstallationFileKind kind,
                          const std::string& path, const DosLocation* located) {
    switch (kind) {
        case InstallationFileKind::kLauncher:
            return LoadLauncherImage(view, path, state.launcher, located);
        case InstallationFileKind::kMainImage:
            return LoadMainImage(view, path, state.main_image, located);
        case InstallationFileKind::kCommandFile:
            break;
    }
    return LoadArchiverEntries(view, path, state.extension_table.last_index, state.archiver_entries,
                               located);
}

// Looks for one installation file, keeps its full path and loads it. A missing file, a
// path longer than DOS holds (a host working directory can lie deeper than DOS allows, and
// a full path cut to 79 characters would name another file or none) and a damaged file
// stop the load with a message that names the file; a failed read stops it with the
// failure. False when the load stopped.
bool FindAndLoad(InstallationLoad& load, const DosView& view, const Search& search) {
    // Where the file was found is where it is read: the listings kept show it unchanged.
    DosLocation location;
    const std::string found =
        SearchFile(view, InstallationFileName(search.kind), search.search_list, &location);
    if (found.empty()) {
        load.message = MissingMessage(search);
        return false;
    }
    InstallationFile& file = FileOf(load.state, search.kind);
    file.dos_path = ExpandPath(view, found);
    const std::string& path = file.dos_path;
    if (path.size() > kPathCapacity) {
        load.message = {path + " is a path longer than 79 characters"};
        return false;
    }
    LoadResult loaded = LoadFileOfKind(load.state, view, search.kind, path, &location);
    if (Failed(loaded.failure)) {
        load.failure = std::move(loaded.failure);
        return false;
    }
    if (!loaded.damage.empty()) {
        load.message = {path + " " + loaded.damage};
        return false;
    }
    file.as_read = std::move(loaded.as_read);
    return true;
}

void LoadFiles(InstallationLoad& load, const DosView& view) {
    InstallationState& state = load.state;
    const Search launcher{InstallationFileKind::kLauncher,
                          SearchListFromCurrentDirectory(view, GetEnvironment(view, "PATH")),
                          {}};
    if (!FindAndLoad(load, view, launcher)) {
        return;
    }

    // MAIN.KEL and KEL.CFG are looked for in the current directory, then in the one
    // that the launcher's path slot names.
    const std::string launcher_directory =
        WithoutTrailingBackslash(FindPathSlot(state.launcher).launcher_directory);
    const std::string search_list = SearchListFromCurrentDirectory(view, launcher_directory);
    if (!FindAndLoad(load, view,
                     {InstallationFileKind::kMainImage, search_list, launcher_directory})) {
        return;
    }
    state.extension_table = TakeExtensionTable(state.main_image);
    // The data directory is where MAIN.KEL was found, and keeps its backslash.
    state.data_directory = DosDirectoryOf(FileOf(state, InstallationFileKind::kMainImage).dos_path);
    state.working_display_options = DisplayOptionsByte(state.launcher);

    FindAndLoad(load, view,
                {InstallationFileKind::kCommandFile, search_list, state.data_directory});
}

}  // namespace

InstallationLoad LoadInstallation(DosView& view) {
    // Finding and loading the three files changes no folder: each is read once.
    const KeptFolderListings kept(view);
    InstallationLoad load;
    LoadFiles(load, view);
    return load;
}

bool DiscoverInstallation(Console& console, DosView& view, InstallationState& state,
                          IoFailure& failure) {
    InstallationLoad load = LoadInstallation(view);
    for (const std::string& line : load.message) {
        WriteLine(console, line);
    }
    failure = load.failure;
    if (!Found(load)) {
        return false;
    }
    state = std::move(load.state);
    return true;
}
