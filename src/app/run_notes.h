#pragma once

#include <string>
#include <vector>

#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"

// The plain lines that kelconf writes to standard error once the DOS screen is gone:
// what a save wrote, moved and left behind, why a read or write failed, and that the
// input ended. DOS text is shown in UTF-8; host paths are shown as they are.

struct SaveNotes {
    std::string directory_dos;        // the KEL directory written to, with its last "\"
    std::string directory_host;       // its host folder
    std::vector<PlacedFile> written;  // in the order written
    std::vector<PlacedFile> erased;   // the old copies that a move erased
    bool moved = false;
    PlacedFile launcher_found;  // KEL.COM as found at the start, when that copy stays as it was
    std::string image = {};     // the disk image saved into; empty on a folder drive
};

std::vector<std::string> SaveNoteLines(const SaveNotes& notes);
std::string FailureNoteLine(const IoFailure& failure);
std::string EndOfInputNoteLine();
