// KEL.COM as found on the disk, any bytes: loaded on its own and with the installation,
// which looks for MAIN.KEL in the directory that the launcher's path slot names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/discovery.h"
#include "fuzz_drive.h"
#include "install/launcher_image.h"
#include "installation_checks.h"
#include "platform/bounded_text.h"
#include "support/host_file_checks.h"

namespace {

constexpr std::string_view kPathMarker = "MAIN.KEL";
// The longest data directory that saving stores, on another drive.
const std::string kLongestDirectory = "D:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') +
                                      "\\" + std::string(8, 'C') + "\\" + std::string(8, 'D') +
                                      "\\" + std::string(8, 'E') + "\\" + std::string(8, 'F') +
                                      "\\" + std::string(8, 'G') + "\\LONG\\";

// A usable launcher keeps every byte, and its slot holds the directory and the marker.
void CheckLoadedLauncher(const LauncherImage& launcher, const std::vector<std::uint8_t>& input) {
    const std::string directory = FindPathSlot(launcher).launcher_directory;
    Require(launcher.bytes == input);
    Require(input.size() > kDisplayOptionsOffset && input.size() <= kLauncherCapacity);
    Require(launcher.path_slot_position >= 0);
    const auto position = static_cast<std::size_t>(launcher.path_slot_position);
    Require(directory.size() >= 2 && directory.size() <= kPathCapacity);
    Require(directory[1] == ':' && directory.find(':', 2) == std::string::npos);
    Require(HoldsText(input, position, directory));
    Require(FindText(input, kPathMarker, kPathMarkerSearchLimit) == position + directory.size());
    Require(DisplayOptionsByte(launcher) == input[kDisplayOptionsOffset]);
}

// Storing a data directory changes the path slot and its NUL only, and leaves a
// launcher in which the same slot is found again, holding that directory.
void CheckStoredPathSlot(LauncherImage launcher, const std::string& data_directory) {
    const std::vector<std::uint8_t> before = launcher.bytes;
    if (!StorePathSlot(launcher, data_directory)) {
        Require(launcher.bytes == before);
        return;
    }
    const auto first = static_cast<std::size_t>(launcher.path_slot_position);
    const std::size_t end = first + data_directory.size() + kPathMarker.size() + 1;
    Require(end <= before.size() && DifferOnlyWithin(before, launcher.bytes, first, end));
    Require(HoldsText(launcher.bytes, first, data_directory + std::string(kPathMarker)));
    Require(launcher.bytes[end - 1] == 0);
    Require(launcher.bytes[kDisplayOptionsOffset] == before[kDisplayOptionsOffset]);
    const PathSlot found = FindPathSlot(launcher);
    Require(found.position == launcher.path_slot_position);
    Require(found.launcher_directory == data_directory);
}

// Loading the installation stops on a damaged launcher with the damage named, and
// otherwise finds the one installation on the drive, wherever the slot's directory leads.
void CheckInstallationLoad(DosView& view, const LoadResult& load, const LauncherImage& loaded,
                           const std::vector<std::uint8_t>& input) {
    const InstallationLoad installation = LoadInstallation(view);
    const InstallationState& state = installation.state;
    Require(!Failed(installation.failure));
    if (!load.damage.empty()) {
        Require(installation.message ==
                std::vector<std::string>{std::string(kLauncherPath) + " " + load.damage});
        return;
    }
    Require(state.launcher.bytes == input);
    Require(state.launcher.path_slot_position == loaded.path_slot_position);
    if (!Found(installation)) {
        Require(!installation.message.empty());
        return;
    }
    const std::string& main_image_path = FileOf(state, InstallationFileKind::kMainImage).dos_path;
    const std::string& command_file_path =
        FileOf(state, InstallationFileKind::kCommandFile).dos_path;
    Require(main_image_path.size() <= kPathCapacity);
    Require(main_image_path == state.data_directory + std::string(kPathMarker));
    Require(IsSameHostFile(view, main_image_path, kMainImagePath));
    Require(IsSameHostFile(view, command_file_path, kCommandFilePath));
    CheckStoredPathSlot(state.launcher, state.data_directory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DosView view = InstallationView();
    const std::vector<std::uint8_t> input = InputBytes(data, size);
    FuzzDrive().WriteFile(kLauncherPath, input);

    LauncherImage launcher;
    const LoadResult load = LoadLauncherImage(view, std::string(kLauncherPath), launcher);
    Require(!Failed(load.failure));
    if (load.damage.empty()) {
        CheckLoadedLauncher(launcher, input);
        CheckStoredPathSlot(launcher, "C:\\KEL\\");
        CheckStoredPathSlot(launcher, kLongestDirectory);
    } else {
        Require(launcher.bytes.empty() && launcher.path_slot_position < 0);
    }
    CheckInstallationLoad(view, load, launcher, input);
    return 0;
}
