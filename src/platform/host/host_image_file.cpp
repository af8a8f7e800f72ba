// What the image file services say alike on every host.
#include "platform/host/host_image_file.h"

#include <algorithm>

// Appends with +=, which adds no separator: "disks/c.img" gives "disks/.c.img.kelconf-journal".
std::filesystem::path HostJournalPathOf(const std::filesystem::path& image_path) {
    std::filesystem::path name = ".";
    name += image_path.filename();
    name += ".kelconf-journal";
    return FolderOf(image_path) / name;
}

HostFileResult ReadHostJournal(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                               bool& present) {
    bytes.clear();
    present = false;
    HostFile file;
    const HostFileResult opened = OpenHostFile(file, path, HostOpenMode::kReadOnly);
    if (Failed(opened)) {
        // Just these two errors mean that no journal exists; another failure to open is returned,
        // with present still false.
        const bool missing =
            opened.error_number == kDosFileNotFound || opened.error_number == kDosPathNotFound;
        return missing ? HostFileResult{} : opened;
    }
    present = true;
    const HostFileResult read = ReadHostFileUpTo(
        file, static_cast<std::size_t>(std::min(file.status.stamp.size, kMostJournalBytes)), bytes);
    // The file is closed even after a failed read, and the read's failure is the one reported. On
    // failure present stays true.
    const HostFileResult closed = CloseHostFile(file);
    return Failed(read) ? read : closed;
}
