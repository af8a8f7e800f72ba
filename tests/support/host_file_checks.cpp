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
    std::vector<HostStagedFile> files(1);
    HostTarget target;
    HostFileResult result = InspectHostTarget(path, false, target);
    if (!Failed(result)) {
        result = StageHostFile(target, bytes, false, files[0]);
    }
    if (Failed(result)) {
        DiscardHostFiles(files);
        return result;
    }
    return CommitHostFiles(files).result;
}
