#include "platform/dos/folder_drive.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_replace.h"

namespace {

constexpr std::size_t kDriveCount = 26;

// Calls take for each name of a place, from the root on.
template <typename Take>
void ForEachName(std::string_view place, Take take) {
    while (!place.empty()) {
        const std::size_t end = place.find('\\');
        const std::string_view name = place.substr(0, end);
        place = end == std::string_view::npos ? std::string_view() : place.substr(end + 1);
        if (!name.empty()) {
            take(name);
        }
    }
}

// Names that cannot be DOS names are passed over before anything is built for them.
void AddDosEntry(FolderListing& listing, HostNameView host_name, ListedKind kind) {
    if (host_name.size() > kDosNameBytes) {
        return;
    }
    const std::optional<std::string> dos_name = DosNameOfHostName(host_name);
    if (!dos_name || !IsValidDosName(*dos_name)) {
        return;
    }
    DosEntryName entry;
    std::copy(dos_name->begin(), dos_name->end(), entry.name.begin());
    entry.kind = kind;
    listing.entries.push_back(entry);
}

// The file that was read is the target when the same DOS path or the same file names both.
bool IsTheFileRead(const FileToCommit& file, const HostTarget& target) {
    if (file.loaded == nullptr) {
        return false;
    }
    return file.loaded_here || (target.status.kind == HostEntryKind::kFile &&
                                IsSameFile(target.status.stamp, file.loaded->stamp));
}

// A probe made in the folder of a written file, once for each folder.
struct FolderProbe {
    std::filesystem::path folder;
    std::filesystem::path probe;  // empty: none could be made there
};

const FolderProbe& ProbeOf(std::vector<FolderProbe>& probes, const std::filesystem::path& folder) {
    for (const FolderProbe& made : probes) {
        if (made.folder == folder) {
            return made;
        }
    }
    probes.push_back({folder, MakeHostProbe(folder)});
    return probes.back();
}

// A host that matches names without regard to case may hold both under one name.
bool SameNameAnyCase(const std::filesystem::path& a, const std::filesystem::path& b) {
    return UpperCaseAscii(a.filename().string()) == UpperCaseAscii(b.filename().string());
}

// True unless the host shows that old is no written file: not the same file, and not in
// the folder of one under a name that could be its name. Only a new hidden file made
// beside a written file and seen beside the old one tells that two folders are one, as a
// mirror or a mount shows it with other device and inode numbers.
bool MayBeAWrittenFile(const std::filesystem::path& old, const std::vector<WrittenFile>& written,
                       std::vector<FolderProbe>& probes) {
    const HostEntryStatus old_status = StatHostEntry(old);
    for (const WrittenFile& file : written) {
        if (file.host_path.empty()) {
            continue;
        }
        if (old_status.kind == HostEntryKind::kFile && IsSameFile(old_status.stamp, file.stamp)) {
            return true;
        }
        const std::filesystem::path host = HostPathOfText(file.host_path);
        const FolderProbe& probe = ProbeOf(probes, FolderOf(host));
        if (probe.probe.empty()) {
            return true;
        }
        const bool same_folder =
            StatHostEntry(FolderOf(old) / probe.probe.filename()).kind == HostEntryKind::kFile;
        if (same_folder && SameNameAnyCase(old, host)) {
            return true;
        }
    }
    return false;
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

// The DOS directory of the host names below a drive's root, from the root down ("\" or
// "\KEL\WORK"); nothing when one of them is no DOS name.
std::optional<std::string> DosDirectoryOf(const std::vector<std::filesystem::path>& below) {
    std::string directory;
    for (auto name = below.rbegin(); name != below.rend(); ++name) {
        const std::optional<std::string> dos_name = DosNameOfHostName(name->native());
        if (!dos_name || !IsValidDosName(*dos_name)) {
            return std::nullopt;
        }
        directory += '\\' + UpperCaseAscii(*dos_name);
    }
    return directory.empty() ? "\\" : directory;
}

// The folders are told by the host files they are, so that a root named through a link
// or a relative path is found without resolving any name.
std::array<FileStamp, kDriveCount> FolderDriveRoots(const DosView& view) {
    std::array<FileStamp, kDriveCount> roots{};
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        const DosDrive& drive = view.drives[index];
        const auto* folder = dynamic_cast<const HostFolderDrive*>(drive.backend.get());
        if (drive.mapped && folder != nullptr) {
            const HostEntryStatus status = StatHostEntry(folder->root());
            if (status.kind == HostEntryKind::kFolder) {
                roots[index] = status.stamp;
            }
        }
    }
    return roots;
}

// The lowest drive whose root is the folder, or kDriveCount.
std::size_t DriveWithRoot(const std::array<FileStamp, kDriveCount>& roots,
                          const FileStamp& folder) {
    for (std::size_t index = 0; index < kDriveCount; ++index) {
        if (IsSameFile(roots[index], folder)) {
            return index;
        }
    }
    return kDriveCount;
}

}  // namespace

HostFolderDrive::HostFolderDrive(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path HostFolderDrive::HostPath(std::string_view place) const {
    std::filesystem::path path = root_;
    ForEachName(place, [&](std::string_view name) { path /= HostNameOfDosName(name); });
    return path;
}

FolderListing HostFolderDrive::ListFolder(std::string_view folder) {
    FolderListing listing;
    listing.is_folder = ListHostFolder(
        HostPath(folder),
        [&](HostNameView host_name, ListedKind kind) { AddDosEntry(listing, host_name, kind); });
    return listing;
}

HostEntryStatus HostFolderDrive::StatusOf(std::string_view place) {
    return StatHostEntry(HostPath(place));
}

HostFileResult HostFolderDrive::OpenFile(std::string_view place, HostOpenMode mode,
                                         DriveFile& file) {
    const HostFileResult result = OpenHostFile(file.host, HostPath(place), mode);
    file.stamp = file.host.status.stamp;
    return result;
}

HostFileResult HostFolderDrive::ReadFile(DriveFile& file, std::uint8_t* buffer,
                                         std::size_t capacity, std::size_t& count) {
    return ReadHostFile(file.host, buffer, capacity, count);
}

HostFileResult HostFolderDrive::CloseFile(DriveFile& file) {
    return CloseHostFile(file.host);
}

int HostFolderDrive::MakeFolder(std::string_view place) {
    return MakeHostFolder(HostPath(place));
}

int HostFolderDrive::RemoveFile(std::string_view place) {
    return RemoveHostFile(HostPath(place));
}

int HostFolderDrive::RemoveFolder(std::string_view place) {
    return RemoveHostFolder(HostPath(place));
}

void HostFolderDrive::SetReadOnly(std::string_view place, bool read_only) {
    SetHostReadOnly(HostPath(place), read_only);
}

FileSetCommit HostFolderDrive::CommitFileSet(const std::vector<FileToCommit>& files) {
    FileSetCommit commit;
    std::vector<HostTarget> targets(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        commit.failed_file = i;
        commit.result =
            InspectHostTarget(HostPath(files[i].place), files[i].clears_read_only, targets[i]);
        if (Failed(commit.result)) {
            return commit;
        }
        if (IsTheFileRead(files[i], targets[i]) &&
            !StillAsRead(*this, files[i].place, targets[i].status, *files[i].loaded)) {
            commit.changed = true;
            return commit;
        }
    }
    std::vector<HostStagedFile> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        commit.failed_file = i;
        commit.result =
            StageHostFile(targets[i], *files[i].bytes, files[i].clears_read_only, staged[i]);
        if (Failed(commit.result)) {
            DiscardHostFiles(staged);
            return commit;
        }
    }
    const HostCommit committed = CommitHostFiles(staged);
    commit.result = committed.result;
    commit.failed_file = committed.failed_file;
    if (Failed(commit.result)) {
        return commit;
    }
    for (const HostStagedFile& file : staged) {
        commit.written.push_back({HostPathText(file.target.path), file.written});
    }
    return commit;
}

std::vector<bool> HostFolderDrive::MayBeWritten(const std::vector<std::string>& places,
                                                const std::vector<WrittenFile>& written) {
    std::vector<FolderProbe> probes;
    std::vector<bool> may_be;
    for (const std::string& place : places) {
        may_be.push_back(MayBeAWrittenFile(HostPath(place), written, probes));
    }
    for (const FolderProbe& made : probes) {
        if (!made.probe.empty()) {
            RemoveHostFile(made.probe);
        }
    }
    return may_be;
}

std::string HostFolderDrive::HostText(std::string_view place) const {
    return HostPathText(HostPath(place));
}

std::filesystem::path DriveRoot(const DosDrive& drive) {
    return HostPathOfText(drive.mapping.folder);
}

// From the working directory up, the first folder that is a drive's root is the deepest
// root that holds it; the names below it must all be DOS names.
bool TakeHostWorkingDirectory(DosView& view, const std::filesystem::path& working_directory) {
    const std::array<FileStamp, kDriveCount> roots = FolderDriveRoots(view);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(working_directory, error);
    folder = folder.lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // "/a/b/" names the folder "/a/b"
    }
    std::vector<std::filesystem::path> below;
    for (;;) {
        const HostEntryStatus status = StatHostEntry(folder);
        const std::size_t index = status.kind == HostEntryKind::kFolder
                                      ? DriveWithRoot(roots, status.stamp)
                                      : kDriveCount;
        if (index < kDriveCount) {
            const std::optional<std::string> directory = DosDirectoryOf(below);
            if (!directory) {
                break;
            }
            view.current_drive = static_cast<char>('A' + index);
            view.drives[index].current_directory = *directory;
            return true;
        }
        const std::filesystem::path parent = folder.parent_path();
        if (parent == folder || parent.empty()) {
            break;
        }
        below.push_back(folder.filename());
        folder = parent;
    }
    MakeLowestDriveCurrent(view);
    return false;
}
