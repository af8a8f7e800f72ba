#include "platform/dos/dos_view.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/bounded_text.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/folder_listings.h"
#include "platform/host/host_files.h"

namespace {

constexpr std::size_t kDriveCount = 26;

std::filesystem::path CanonicalHostPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error) {
        canonical = std::filesystem::absolute(path, error).lexically_normal();
    }
    return canonical;
}

std::vector<std::filesystem::path> HostComponents(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> components;
    for (const auto& component : path) {
        if (!component.empty()) {
            components.push_back(component);
        }
    }
    return components;
}

// The DOS directory of place within root ("\" or "\KEL\WORK"); false when place lies
// outside root or below a host name that is no DOS name.
bool DosDirectoryWithin(const std::vector<std::filesystem::path>& root,
                        const std::vector<std::filesystem::path>& place, std::string& directory) {
    if (place.size() < root.size() || !std::equal(root.begin(), root.end(), place.begin())) {
        return false;
    }
    directory.clear();
    for (auto name = place.begin() + static_cast<std::ptrdiff_t>(root.size()); name != place.end();
         ++name) {
        const std::optional<std::string> dos_name = DosNameOfHostName(*name);
        if (!dos_name || !IsValidDosName(*dos_name)) {
            return false;
        }
        directory += '\\' + UpperCaseAscii(*dos_name);
    }
    if (directory.empty()) {
        directory = "\\";
    }
    return true;
}

void MakeLowestDriveCurrent(DosView& view) {
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        if (view.drives[index].mapped) {
            view.current_drive = static_cast<char>('A' + index);
            view.drives[index].current_directory = "\\";
            return;
        }
    }
}

bool IsDosFile(const DosView& view, std::string_view path) {
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    return location.lookup == DosLookup::kFound &&
           StatHostEntry(location.host).kind == HostEntryKind::kFile;
}

std::string SearchCandidate(std::string_view entry, std::string_view name) {
    std::string candidate(entry);
    if (entry.back() != ':' && entry.back() != '\\') {
        candidate += '\\';
    }
    candidate += name;
    return candidate;
}

// Tries the name itself, then each entry of the list, as SearchFile does; the first
// candidate that accept takes is the result.
template <typename Accept>
std::string SearchFileWhere(std::string_view name, std::string_view search_list, Accept accept) {
    if (name.empty() || name.size() > kPathCapacity) {
        return {};
    }
    if (accept(std::string(name))) {
        return std::string(name);
    }
    while (!search_list.empty()) {
        const std::size_t end = search_list.find(';');
        const std::string_view entry = search_list.substr(0, end);
        search_list =
            end == std::string_view::npos ? std::string_view() : search_list.substr(end + 1);
        if (entry.empty()) {
            continue;
        }
        const std::string candidate = SearchCandidate(entry, name);
        if (candidate.size() <= kPathCapacity && accept(candidate)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

void MapDrive(DosView& view, const DriveMapping& mapping) {
    DosDrive* drive = DriveOf(view, mapping.letter);
    if (drive == nullptr) {
        return;
    }
    drive->mapped = true;
    drive->mapping = mapping;
    drive->mapping.letter = UpperCaseLetter(mapping.letter);
    drive->current_directory = "\\";
}

std::filesystem::path DriveRoot(const DosDrive& drive) {
    return HostPathOfText(drive.mapping.folder);
}

bool TakeHostWorkingDirectory(DosView& view, const std::filesystem::path& working_directory) {
    const std::vector<std::filesystem::path> place =
        HostComponents(CanonicalHostPath(working_directory));
    std::size_t best_index = kDriveCount;  // none yet
    std::size_t best_depth = 0;
    std::string best_directory;
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        const DosDrive& drive = view.drives[index];
        if (!drive.mapped) {
            continue;
        }
        const std::vector<std::filesystem::path> root =
            HostComponents(CanonicalHostPath(DriveRoot(drive)));
        std::string directory;
        if (DosDirectoryWithin(root, place, directory) &&
            (best_index == kDriveCount || root.size() > best_depth)) {
            best_index = index;
            best_depth = root.size();
            best_directory = directory;
        }
    }
    if (best_index == kDriveCount) {
        MakeLowestDriveCurrent(view);
        return false;
    }
    view.current_drive = static_cast<char>('A' + best_index);
    view.drives[best_index].current_directory = best_directory;
    return true;
}

std::string CurrentDirectory(const DosView& view) {
    return ExpandPath(view, std::string{view.current_drive, ':'});
}

std::string SearchListFromCurrentDirectory(const DosView& view, std::string_view rest) {
    return Bounded(CurrentDirectory(view) + ";" + std::string(rest), kLineCapacity);
}

std::string GetEnvironment(const DosView& view, std::string_view name) {
    if (UpperCaseAscii(name) != "PATH") {
        return {};
    }
    return Bounded(view.path_variable, kLineCapacity);
}

std::string SearchFile(const DosView& view, std::string_view name, std::string_view search_list) {
    return SearchFileWhere(name, search_list, [&](const std::string& candidate) {
        return IsDosFile(view, candidate);
    });
}

std::string SearchWholeFile(const DosView& view, std::string_view name,
                            std::string_view search_list) {
    return SearchFileWhere(name, search_list, [&](const std::string& candidate) {
        return IsDosFile(view, candidate) && ExpandPath(view, candidate).size() <= kPathCapacity;
    });
}

std::string ExpandPath(const DosView& view, std::string_view name) {
    return JoinDosPath(SplitDosPath(view, name));
}

int ChangeDirectory(DosView& view, std::string_view path) {
    if (path.empty()) {
        return kDosNone;
    }
    if (path.size() >= 2 && path[1] == ':') {
        if (MappedDriveOf(view, path[0]) == nullptr) {
            return kDosInvalidDrive;
        }
        view.current_drive = UpperCaseAscii(path.substr(0, 1))[0];
        if (path.size() == 2) {
            return kDosNone;
        }
    }
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFolder);
    if (location.lookup == DosLookup::kDriveMissing) {
        return kDosInvalidDrive;
    }
    if (location.lookup != DosLookup::kFound ||
        StatHostEntry(location.host).kind != HostEntryKind::kFolder) {
        return kDosPathNotFound;
    }
    const DosPathParts parts = SplitDosPath(view, path);
    DriveOf(view, parts.drive)->current_directory = JoinDosPath(parts).substr(2);
    return kDosNone;
}

int MakeDirectory(DosView& view, std::string_view path) {
    if (IsOnReadOnlyDrive(view, path)) {
        return kDosAccessDenied;
    }
    const HostLocation location = LocateDosPath(view, path);
    switch (location.lookup) {
        case DosLookup::kMissing:
            ForgetFolderListings(view);
            return MakeHostFolder(location.host);
        case DosLookup::kFound:
            return kDosAccessDenied;
        default:
            return kDosPathNotFound;
    }
}

int EraseFile(DosView& view, std::string_view path) {
    if (IsOnReadOnlyDrive(view, path)) {
        return kDosAccessDenied;
    }
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    switch (location.lookup) {
        case DosLookup::kFound:
            ForgetFolderListings(view);
            return RemoveHostFile(location.host);
        case DosLookup::kMissing:
        case DosLookup::kInvalidName:
            return kDosFileNotFound;
        default:
            return kDosPathNotFound;
    }
}

// Of the four attributes only read-only has a host form: the write bits of the mode.
void SetFileAttributes(DosView& view, std::string_view path, std::uint8_t attributes) {
    const HostLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    if (location.lookup == DosLookup::kFound && !IsOnReadOnlyDrive(view, path)) {
        SetHostReadOnly(location.host, (attributes & kAttributeReadOnly) != 0);
    }
}

bool IsSameHostFile(const DosView& view, std::string_view path_a, std::string_view path_b) {
    const HostLocation a = LocateDosPath(view, path_a, DosEntryKind::kFile);
    const HostLocation b = LocateDosPath(view, path_b, DosEntryKind::kFile);
    if (a.lookup != DosLookup::kFound || b.lookup != DosLookup::kFound) {
        return false;
    }
    const HostEntryStatus status_a = StatHostEntry(a.host);
    const HostEntryStatus status_b = StatHostEntry(b.host);
    return status_a.kind != HostEntryKind::kMissing && status_a.kind == status_b.kind &&
           status_a.device == status_b.device && status_a.inode == status_b.inode;
}
