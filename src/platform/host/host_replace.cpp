#include "platform/host/host_replace.h"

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
    std::size_t failed = 0;
    return CommitHostFiles(files, failed);
}
