#include "platform/dos/dos_file_set.h"

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/file_service.h"
#include "platform/dos/folder_listings.h"
#include "platform/host/host_replace.h"

namespace {

// The file that was read is the target when the same DOS path or the same host file
// names both.
bool IsTheFileRead(const DosView& view, const FileToWrite& file, const HostTarget& target) {
    if (file.loaded_path.empty()) {
        return false;
    }
    if (ExpandPath(view, file.path) == file.loaded_path) {
        return true;
    }
    return target.status.kind == HostEntryKind::kFile &&
           target.status.stamp.device == file.loaded.stamp.device &&
           target.status.stamp.inode == file.loaded.stamp.inode;
}

// An existing file is replaced under its host name; a new one gets the DOS name.
HostFileResult InspectDosTarget(const DosView& view, const FileToWrite& file, DosFileTarget& named,
                                HostTarget& target) {
    const HostLocation location = LocateDosPath(view, file.path, DosEntryKind::kFile);
    named = TargetOf(view, file.path, location);
    if (IsOnReadOnlyDrive(view, file.path)) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonReadOnlyDrive};
    }
    if (location.lookup != DosLookup::kFound && location.lookup != DosLookup::kMissing) {
        HostFileResult result = LookupFailure(location.lookup);
        result.error_number = kDosPathNotFound;
        return result;
    }
    return InspectHostTarget(location.host, file.clears_read_only, target);
}

// Each file as the DOS view names it, for the failures, and what stands at its host name.
struct WriteTargets {
    std::vector<DosFileTarget> named;
    std::vector<HostTarget> hosts;
};

FilesWritten InspectTargets(const DosView& view, const std::vector<FileToWrite>& files,
                            WriteTargets& targets) {
    FilesWritten written;
    targets.named.resize(files.size());
    targets.hosts.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const HostFileResult result =
            InspectDosTarget(view, files[i], targets.named[i], targets.hosts[i]);
        if (Failed(result)) {
            written.failure = FailureOf(files[i].service, result, targets.named[i]);
            return written;
        }
        if (IsTheFileRead(view, files[i], targets.hosts[i]) &&
            !StillAsRead(targets.hosts[i].path, targets.hosts[i].status, files[i].loaded)) {
            written.changed = targets.named[i].dos_path;
            return written;
        }
    }
    return written;
}

IoFailure StageFiles(const std::vector<FileToWrite>& files, const WriteTargets& targets,
                     std::vector<HostStagedFile>& staged) {
    staged.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const HostFileResult result =
            StageHostFile(targets.hosts[i], files[i].bytes, files[i].clears_read_only, staged[i]);
        if (Failed(result)) {
            return FailureOf(files[i].service, result, targets.named[i]);
        }
    }
    return {};
}

// A probe made in the folder of a written file, once for each folder.
struct FolderProbe {
    std::filesystem::path folder;
    std::filesystem::path probe;  // empty: none could be made there
};

const FolderProbe& ProbeOf(const DosView& view, std::vector<FolderProbe>& probes,
                           const std::filesystem::path& folder) {
    for (const FolderProbe& made : probes) {
        if (made.folder == folder) {
            return made;
        }
    }
    probes.push_back({folder, MakeHostProbe(folder)});
    // A name made beside the view: what the view has listed of that folder is stale.
    ForgetFolderListings(view);
    return probes.back();
}

// A host that matches names without regard to case may hold both under one name.
bool SameNameAnyCase(const std::filesystem::path& a, const std::filesystem::path& b) {
    return UpperCaseAscii(a.filename().string()) == UpperCaseAscii(b.filename().string());
}

// True unless the host shows that old is no written file: not the same file, and not in
// the folder of one under a name that could be its name.
bool MayBeWritten(const DosView& view, const std::filesystem::path& old,
                  const std::vector<std::filesystem::path>& written,
                  std::vector<FolderProbe>& probes) {
    const HostEntryStatus old_status = StatHostEntry(old);
    for (const std::filesystem::path& file : written) {
        const HostEntryStatus status = StatHostEntry(file);
        if (status.kind == old_status.kind && status.device == old_status.device &&
            status.inode == old_status.inode) {
            return true;
        }
        const FolderProbe& probe = ProbeOf(view, probes, FolderOf(file));
        if (probe.probe.empty()) {
            return true;
        }
        const bool same_folder =
            StatHostEntry(FolderOf(old) / probe.probe.filename()).kind == HostEntryKind::kFile;
        if (same_folder && SameNameAnyCase(old, file)) {
            return true;
        }
    }
    return false;
}

}  // namespace

FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files) {
    WriteTargets targets;
    FilesWritten written;
    {
        // Looking at the targets changes nothing: each host folder is read once.
        const KeptFolderListings kept(view);
        written = InspectTargets(view, files, targets);
    }
    if (Failed(written.failure) || !written.changed.empty()) {
        return written;
    }
    // Staging makes names, committing replaces them and a failure takes them away again.
    ForgetFolderListings(view);
    std::vector<HostStagedFile> staged;
    written.failure = StageFiles(files, targets, staged);
    if (Failed(written.failure)) {
        DiscardHostFiles(staged);
        return written;
    }
    std::size_t failed = 0;
    const HostFileResult committed = CommitHostFiles(staged, failed);
    if (Failed(committed)) {
        written.failure = FailureOf(files[failed].service, committed, targets.named[failed]);
        return written;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        written.files.push_back({targets.named[i].dos_path, targets.named[i].host});
        written.hosts.push_back(targets.hosts[i].path);
    }
    return written;
}

OldFiles SortOldFiles(DosView& view, const std::vector<std::string>& old_paths,
                      const std::vector<std::filesystem::path>& written, bool erase) {
    OldFiles old_files;
    std::vector<FolderProbe> probes;
    for (const std::string& path : old_paths) {
        const HostLocation old = LocateDosPath(view, path, DosEntryKind::kFile);
        if (old.lookup != DosLookup::kFound || MayBeWritten(view, old.host, written, probes)) {
            continue;
        }
        const PlacedFile placed{ExpandPath(view, path), old.host};
        if (erase && !Failed(EraseFile(view, path))) {
            old_files.erased.push_back(placed);
        } else {
            old_files.left.push_back(placed);
        }
    }
    for (const FolderProbe& made : probes) {
        if (!made.probe.empty()) {
            RemoveHostFile(made.probe);
        }
    }
    if (!probes.empty()) {
        ForgetFolderListings(view);
    }
    return old_files;
}
