#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_file_images.h"
#include "platform/dos_view.h"

struct FilesWritten {
    IoFailure failure;
    std::string changed;  // a file changed since it was read, by its DOS path: nothing written
    std::vector<std::filesystem::path> hosts;  // where each file was written, in order
};

// Writes a set of files, all or none. Every target is looked at first: a file that holds
// other bytes than were read of it stops the set before anything is written, and so does
// what would stop a rename (a folder, a read-only file), with its failure at the open
// step. Then each new file is staged beside its target, then each is renamed over its
// target and each folder flushed once. A failure leaves every old file as it was, where
// the host allows a second name for a replaced file, and no temporary file.
FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files);

// Erases each old file, by its DOS path, unless the host shows it to be one of the files
// just written (written, their host paths) under another name: the same folder reached
// through another drive, a link or a mount, where device and inode numbers may differ.
// A new hidden file made beside each written file and looked for beside the old one
// tells; when nothing can tell, the old file stays. Gives the paths of the files erased.
std::vector<std::string> EraseOldFiles(DosView& view, const std::vector<std::string>& old_paths,
                                       const std::vector<std::filesystem::path>& written);
