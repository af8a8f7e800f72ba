/*
 * Compares and replaces host files for tests through the program's own calls. Two DOS paths are
 * resolved to file stamps, which are then compared. A replacement takes one file through the full
 * save sequence: inspect, lock its folder, stage, commit, finish, unlock.
 */
#include "support/host_file_checks.h"

#include "platform/dos/dos_path.h"
#include "platform/host/host_replace.h"

namespace {

FileStamp StampOf(const DosView& view, std::string_view path) {
    const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    if (location.lookup != DosLookup::kFound) {
        return {};
    }
    return location.drive->backend->StatusOf(location.place).stamp;
}

}  // namespace

bool IsSameHostFile(const DosView& view, std::string_view path_a, std::string_view path_b) {
    return IsSameFile(StampOf(view, path_a), StampOf(view, path_b));
}

HostFileResult ReplaceHostFile(const std::filesystem::path& path,
                               const std::vector<std::uint8_t>& bytes) {
    HostSave save;
    save.files.resize(1);
    HostFileResult result = InspectHostTarget(path, false, save.files[0].target);
    save.files[0].bytes = &bytes;
    if (!Failed(result) &&
        LockHostFolders(save, {FolderOf(save.files[0].target.path)}) == HostLocking::kLocked) {
        HostCommit commit = StageHostSave(save);
        if (!Failed(commit.result)) {
            commit = CommitHostSave(save);
        }
        // This tests whichever result came last, so a failed staging skips both the commit and the
        // finish, and its result is the one returned.
        if (!Failed(commit.result)) {
            FinishHostSave(save);
        }
        result = commit.result;
    }
    UnlockHostFolders(save);
    return result;
}
