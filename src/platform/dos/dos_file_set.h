#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"

// An old copy of a file of a set, found at the start under another DOS path: once the set
// is written, it is erased (a move) or only told apart from the files written.
struct OldCopy {
    std::string dos_path;
    const FileAsRead* as_read = nullptr;  // what was read of it at the start
    std::size_t written_as = 0;           // the file of the set that takes its place
};

// An old copy that a move kept, and why.
struct KeptCopy {
    PlacedFile file;
    OldCopyFate fate = OldCopyFate::kChanged;
};

// A file written whose new file could not take over all that the old one had besides its
// bytes, mode and owner (its extended attributes, its flags), and the host's reason.
struct AttributesLost {
    PlacedFile file;
    std::string reason;
};

struct FilesWritten {
    IoFailure failure;
    std::string changed;  // a file changed since it was read, by its DOS path: nothing written
    bool held_elsewhere = false;  // another kelconf is saving there: nothing written
    bool cut_short = false;       // a save cut short there could not be put right: nothing written
    bool put_back = false;        // after the failure, the files replaced are as they were
    bool journal_kept = false;    // after the failure, the next run puts them back
    std::vector<PlacedFile> files;   // each file written, in order
    std::vector<PlacedFile> erased;  // the old copies erased
    std::vector<PlacedFile> left;    // old copies that are other files and stay
    std::vector<KeptCopy> kept;      // old copies that a move kept
    std::vector<AttributesLost> attributes_lost;
};

// Writes a set of files that lie on one drive, all or none. Every target is looked at
// first: a file that holds other bytes than were read of it stops the set before anything
// is written, and so does an old copy to erase that changed, and what would stop a rename
// (a folder, a read-only file, a read-only drive), with its failure at the open step. Then
// each new file is staged beside its target, then each is renamed over its target and
// each folder flushed once. A failure leaves every old file as it was (or a journal from
// which the next run puts them back) and no temporary file. Every failure names the DOS
// file, its host text and the reason. Then each old copy is told apart from the files
// written and, when erase is set, erased where it still holds what was read of it and is
// shown to be another file: any doubt keeps it.
FilesWritten WriteFilesTogether(DosView& view, const std::vector<FileToWrite>& files,
                                const std::vector<OldCopy>& old_copies = {}, bool erase = false);
