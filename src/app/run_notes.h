#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos_file_set.h"
#include "platform/dos/placed_file.h"
#include "platform/dos_errors.h"

// The plain lines that kelconf writes to standard error once the DOS screen is gone:
// what a save wrote, moved and left behind, why a read or write failed, and that the
// input ended. DOS text is shown in UTF-8; host paths are shown as they are.

// What names a folder that a move took the installation from, and must now be changed
// by hand: a line of the emulator's configuration that sets the PATH or leads there by CD,
// or the --path option or KELCONF_PATH. kelconf never writes it. Its text is UTF-8.
enum class MoveEditKind { kPath, kDirectoryChange };

struct MoveEdit {
    MoveEditKind kind = MoveEditKind::kPath;
    std::string origin;  // "dosbox.conf:28", "--path" or "KELCONF_PATH"
    std::string text;    // the PATH that it sets, or the CD line as written ("cd \kel")
    // The PATH's entry for the old folder as written ("c:\kel\"), or where the CD led
    // ("C:\KEL").
    std::string old_directory;
};

struct SaveNotes {
    std::string directory_dos;        // the KEL directory written to, with its last "\"
    std::string directory_host;       // its host folder
    std::vector<PlacedFile> written;  // in the order written
    std::vector<PlacedFile> erased;   // the old copies that a move erased
    bool moved = false;               // the data directory dialogue ran and a file changed folder
    PlacedFile launcher_found;  // KEL.COM as found at the start, when that copy stays as it was
    // A move's folders that the files were found in, in full with their last "\", in the
    // order KEL.COM, MAIN.KEL, KEL.CFG; and KEL.COM's own, when it left it.
    std::vector<std::string> old_directories{};
    std::string old_launcher_directory{};
    std::vector<MoveEdit> edits{};  // in the order found
    std::string image = {};         // the disk image saved into; empty on a folder drive
    std::vector<KeptCopy> kept{};   // old copies that a move kept, and why
    std::vector<AttributesLost> attributes_lost{};
};

std::vector<std::string> SaveNoteLines(const SaveNotes& notes);
std::string FailureNoteLine(const IoFailure& failure);
// After a save that failed once it had replaced files: they were put back, or a journal
// stays in the folder of the failed file for the next run to put them back.
std::string PutBackNoteLine(const IoFailure& failure, bool journal_kept);
std::string EndOfInputNoteLine();
