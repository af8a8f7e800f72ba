#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos_file_set.h"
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
    PlacedFile launcher_found;   // KEL.COM as found at the start, when that copy stays as it was
    std::vector<KeptCopy> kept;  // old copies that a move kept, and why
    std::vector<AttributesLost> attributes_lost;
};

std::vector<std::string> SaveNoteLines(const SaveNotes& notes);
std::string FailureNoteLine(const IoFailure& failure);
// After a save that failed once it had replaced files: they were put back, or a journal
// stays in the folder of the failed file for the next run to put them back.
std::string PutBackNoteLine(const IoFailure& failure, bool journal_kept);
std::string EndOfInputNoteLine();
