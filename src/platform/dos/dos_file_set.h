#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"

struct FilesWritten {
    IoFailure failure;
    std::string changed;  // a file changed since it was read, by its DOS path: nothing written
    std::vector<PlacedFile> files;    // each file written, in order
    std::vector<WrittenFile> landed;  // where each of them landed on its drive
    // Of the old files given to be removed with the set: those removed in its change, and
    // those that stay (missing, read-only, or on a drive that removes nothing with a set).
    std::vector<PlacedFile> removed;
    std::vector<PlacedFile> kept;
};

// Writes a set of files that lie on one drive, all or none. Every target is looked at
// first: a file that holds other bytes than were read of it stops the set before anything
// is written, and so does what would stop a rename (a folder, a read-only file, a
// read-only drive), with its failure at the open step. Then each new file is staged
// beside its target, then each is renamed over its target and each folder flushed once.
// A failure leaves every old file as it was (on a folder drive, where the host allows a
// second name for a replaced file) and no temporary file. Every failure names the DOS
// file, its host text and the reason. On a drive that removes with its commit (an image),
// the old files at removals (DOS paths) that lie on it go in the same change.
FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files,
                                const std::vector<std::string>& removals = {});

// The old files that are not the files just written, and what became of them.
struct OldFiles {
    std::vector<PlacedFile> erased;
    std::vector<PlacedFile> left;  // not to be erased, or not erasable
};

// Sorts out the old files, by DOS path, that their drives show to be other files than
// those just written (landed, as WriteFilesTogether gives them), and erases them when
// erase is set. An old file may be a written one under another name: the same folder
// reached through another drive, a link or a mount. When nothing can tell, the old file
// is taken to be a written one and is neither erased nor left.
OldFiles SortOldFiles(DosView& view, const std::vector<std::string>& old_paths,
                      const std::vector<WrittenFile>& landed, bool erase);
