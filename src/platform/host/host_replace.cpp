// The save transaction, once for every host: stage, keep the old files under second
// names, rename, flush the folders, and put back or discard. The host calls it stands on
// are in host_file_calls.h.
#include "platform/host/host_replace.h"

#include <algorithm>
#include <string>

#include "platform/host/host_file_calls.h"

namespace {

constexpr int kMostNamesTried = 100;

// Names of the program's own files start with a dot, so the DOS view never shows them.
std::filesystem::path NewOwnName(const std::filesystem::path& folder) {
    static unsigned long counter = 0;
    return folder / (".kelconf-" + std::to_string(HostProcessNumber()) + "-" +
                     std::to_string(counter++) + ".tmp");
}

// Tries fresh names until make succeeds or fails otherwise than with the name taken; the
// code of the last try is left in error.
template <typename Make>
std::filesystem::path MakeWithOwnName(const std::filesystem::path& folder, Make make, int& error) {
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        std::filesystem::path name = NewOwnName(folder);
        error = make(name);
        if (error == 0) {
            return name;
        }
        if (!IsNameTaken(error)) {
            return {};
        }
    }
    return {};
}

HostFileResult WriteAll(HostFile& file, const std::vector<std::uint8_t>& bytes,
                        const std::filesystem::path& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        const int error = WriteHostBytes(file, bytes.data() + done, bytes.size() - done, written);
        if (error != 0) {
            return FailedAt(HostStep::kWrite, error, name);
        }
        if (written == 0) {
            return {kDosDiskWriteFault, HostStep::kWrite, "the disk took no more bytes"};
        }
        done += written;
    }
    return {};
}

// A second name for each old file, so that it can be put back. A host that allows no
// second name leaves that file without a way back; the commit goes on.
void KeepOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (file.target.status.kind != HostEntryKind::kFile) {
            continue;
        }
        int error = 0;
        file.backup = MakeWithOwnName(
            FolderOf(file.target.path),
            [&](const std::filesystem::path& name) { return AddHostName(file.target.path, name); },
            error);
    }
}

HostCommit RenameEachOver(std::vector<HostStagedFile>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        HostStagedFile& file = files[i];
        const int error = RenameHostFileOver(file.temporary, file.target.path);
        if (error != 0) {
            return {FailedAt(HostStep::kRename, error, file.target.path), i};
        }
        file.temporary.clear();
        file.replaced = true;
    }
    return {};
}

HostCommit FlushEachFolderOnce(const std::vector<HostStagedFile>& files) {
    std::vector<std::filesystem::path> flushed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path folder = FolderOf(files[i].target.path);
        if (std::find(flushed.begin(), flushed.end(), folder) != flushed.end()) {
            continue;
        }
        const int error = FlushHostFolder(folder);
        if (error != 0) {
            return {FailedAt(HostStep::kFlush, error, folder), i};
        }
        flushed.push_back(folder);
    }
    return {};
}

// Puts back the old file of every target already replaced; a target that was new goes.
void PutBackOldFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        if (!file.replaced) {
            continue;
        }
        if (!file.backup.empty() && RenameHostFileOver(file.backup, file.target.path) == 0) {
            file.backup.clear();
            file.replaced = false;
        } else if (file.target.status.kind == HostEntryKind::kMissing &&
                   RemoveHostName(file.target.path) == 0) {
            file.replaced = false;
        }
    }
}

}  // namespace

HostFileResult InspectHostTarget(const std::filesystem::path& path, bool may_make_writable,
                                 HostTarget& target) {
    target.path = path;
    const int error = LookAtHostTarget(target.path, target.status);
    if (error != 0) {
        return FailedAt(HostStep::kOpen, error, target.path);
    }
    const bool file = target.status.kind == HostEntryKind::kFile;
    if (target.status.kind != HostEntryKind::kMissing &&
        (!file || (target.status.read_only && !may_make_writable))) {
        return RefusedAt(HostStep::kOpen, target.status);
    }
    return {};
}

HostFileResult StageHostFile(const HostTarget& target, const std::vector<std::uint8_t>& bytes,
                             bool make_writable, HostStagedFile& staged) {
    staged = {target, {}, {}, false, {}};
    const std::filesystem::path folder = FolderOf(target.path);
    HostFile file;
    int error = 0;
    staged.temporary = MakeWithOwnName(
        folder,
        [&](const std::filesystem::path& name) {
            return CreateNewHostFile(name, target.status, make_writable, file);
        },
        error);
    if (staged.temporary.empty()) {
        return FailedAt(HostStep::kOpen, error, folder / ".kelconf");
    }
    staged.written = file.status.stamp;
    HostFileResult result = WriteAll(file, bytes, staged.temporary);
    if (!Failed(result)) {
        const int flush_error = FlushHostFile(file);
        if (flush_error != 0) {
            result = FailedAt(HostStep::kFlush, flush_error, staged.temporary);
        }
    }
    const HostFileResult closed = CloseHostFile(file);
    return Failed(result) ? result : closed;
}

HostCommit CommitHostFiles(std::vector<HostStagedFile>& files) {
    HostCommit commit = PrepareOldHostFiles(files);
    if (!Failed(commit.result)) {
        KeepOldFiles(files);
        commit = RenameEachOver(files);
    }
    if (!Failed(commit.result)) {
        commit = FlushEachFolderOnce(files);
    }
    if (Failed(commit.result)) {
        PutBackOldFiles(files);
    }
    DiscardHostFiles(files);
    RestoreOldHostFiles(files);
    return commit;
}

void DiscardHostFiles(std::vector<HostStagedFile>& files) {
    for (HostStagedFile& file : files) {
        for (std::filesystem::path* name : {&file.temporary, &file.backup}) {
            if (!name->empty()) {
                RemoveHostName(*name);
                name->clear();
            }
        }
    }
}

std::filesystem::path MakeHostProbe(const std::filesystem::path& folder) {
    HostFile file;
    int error = 0;
    std::filesystem::path probe = MakeWithOwnName(
        folder,
        [&](const std::filesystem::path& name) { return CreateNewHostFile(name, {}, false, file); },
        error);
    if (!probe.empty()) {
        CloseHostFile(file);
    }
    return probe;
}
