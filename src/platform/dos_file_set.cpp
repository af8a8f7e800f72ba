/*
 * Replaces a set of files in three passes: look at every target, stage every new file, commit them
 * together. A pass starts only when the one before it succeeded for the whole set. The vectors of
 * files, targets and staged files run in parallel, so an index names the same file in each and
 * picks the service that a failure is reported under. A second entry point erases old files,
 * comparing them with the host paths written by means of probe files that it removes at its end.
 */
#include "platform/dos_file_set.h"

#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/host_replace_posix.h"

namespace {

// The file that was read is the target when the same DOS path or the same host file
// names both.
bool IsTheFileRead(const DosView& view, const FileToWrite& file, const HostTarget& target) {
    // Without a loaded path there is no earlier content to compare, so the target is not checked
    // for changes.
    if (file.loaded_path.empty()) {
        return false;
    }
    if (ExpandPath(view, file.path) == file.loaded_path) {
        return true;
    }
    // Device and inode together name one host file whichever path leads to it; the kind is tested
    // first, so a missing target never matches by its numbers.
    return target.status.kind == HostEntryKind::kFile &&
           target.status.stamp.device == file.loaded.stamp.device &&
           target.status.stamp.inode == file.loaded.stamp.inode;
}

// An existing file is replaced under its host name; a new one gets the DOS name.
HostFileResult InspectDosTarget(const DosView& view, const FileToWrite& file, HostTarget& target) {
    const HostLocation location = LocateDosPath(view, file.path, DosEntryKind::kFile);
    if (location.lookup != DosLookup::kFound && location.lookup != DosLookup::kMissing) {
        return {kDosPathNotFound, HostStep::kOpen};
    }
    return InspectHostTarget(location.host, file.clears_read_only, target);
}

FilesWritten InspectTargets(const DosView& view, const std::vector<FileToWrite>& files,
                            std::vector<HostTarget>& targets) {
    FilesWritten written;
    targets.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const HostFileResult result = InspectDosTarget(view, files[i], targets[i]);
        if (Failed(result)) {
            written.failure = FailureOf(files[i].service, result);
            return written;
        }
        if (IsTheFileRead(view, files[i], targets[i]) &&
            !StillAsRead(targets[i].path, targets[i].status, files[i].loaded)) {
            // The failure stays empty here, so a caller must test changed as well before it takes
            // the set as written.
            written.changed = files[i].path;
            return written;
        }
    }
    return written;
}

IoFailure StageFiles(const std::vector<FileToWrite>& files, const std::vector<HostTarget>& targets,
                     std::vector<HostStagedFile>& staged) {
    staged.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const HostFileResult result =
            StageHostFile(targets[i], files[i].bytes, files[i].clears_read_only, staged[i]);
        if (Failed(result)) {
            return FailureOf(files[i].service, result);
        }
    }
    return {};
}

// A probe made in the folder of a written file, once for each folder.
struct FolderProbe {
    std::filesystem::path folder;
    std::filesystem::path probe;  // empty: none could be made there
};

// The reference holds only until the next call, since adding a probe may move the vector's
// elements. A failed probe is kept too, with an empty path, so that it is not tried again for that
// folder.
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
// the folder of one under a name that could be its name.
bool MayBeWritten(const std::filesystem::path& old,
                  const std::vector<std::filesystem::path>& written,
                  std::vector<FolderProbe>& probes) {
    const HostEntryStatus old_status = StatHostEntry(old);
    for (const std::filesystem::path& file : written) {
        const HostEntryStatus status = StatHostEntry(file);
        if (status.kind == old_status.kind && status.device == old_status.device &&
            status.inode == old_status.inode) {
            return true;
        }
        // Unequal numbers prove nothing across mounts, so the folders are compared by whether the
        // probe made beside the written file shows up beside the old one.
        const FolderProbe& probe = ProbeOf(probes, FolderOf(file));
        if (probe.probe.empty()) {
            return true;
        }
        const bool same_folder =
            StatHostEntry(FolderOf(old) / probe.probe.filename()).kind == HostEntryKind::kFile;
        // One folder is not enough: with KEL.CFG written, an old kel.cfg there stays, while for
        // OLD.CFG the search goes on to the next written file.
        if (same_folder && SameNameAnyCase(old, file)) {
            return true;
        }
    }
    return false;
}

}  // namespace

FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files) {
    std::vector<HostTarget> targets;
    FilesWritten written = InspectTargets(view, files, targets);
    if (Failed(written.failure) || !written.changed.empty()) {
        return written;
    }
    std::vector<HostStagedFile> staged;
    written.failure = StageFiles(files, targets, staged);
    if (Failed(written.failure)) {
        // No target has been renamed over yet, so dropping the staged files is all that a failure
        // needs.
        DiscardHostFiles(staged);
        return written;
    }
    std::size_t failed = 0;
    const HostFileResult committed = CommitHostFiles(staged, failed);
    if (Failed(committed)) {
        written.failure = FailureOf(files[failed].service, committed);
        return written;
    }
    for (const HostTarget& target : targets) {
        written.hosts.push_back(target.path);
    }
    return written;
}

std::vector<std::string> EraseOldFiles(DosView& view, const std::vector<std::string>& old_paths,
                                       const std::vector<std::filesystem::path>& written) {
    std::vector<std::string> erased;
    std::vector<FolderProbe> probes;
    for (const std::string& path : old_paths) {
        const HostLocation old = LocateDosPath(view, path, DosEntryKind::kFile);
        if (old.lookup != DosLookup::kFound || MayBeWritten(old.host, written, probes)) {
            continue;
        }
        // A failed erase ends nothing: its path is left out of the result and the next one is
        // tried.
        if (!Failed(EraseFile(view, path))) {
            erased.push_back(path);
        }
    }
    // The probes are shared by all the old files, so they go only after the last comparison.
    for (const FolderProbe& made : probes) {
        if (!made.probe.empty()) {
            RemoveHostFile(made.probe);
        }
    }
    return erased;
}
