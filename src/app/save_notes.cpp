/*
 * Gathers what SaveNoteLines needs to tell about a save. NoteSave comes first: it copies the lists
 * of the SaveResult and works out whether files changed folder. AddMoveEdits must follow on the
 * same notes, since it relies on the moved flag and the old folders set there, and it adds the
 * settings that the user has to change by hand. Folders are compared as plain text, so they need
 * to be in full and end in a backslash. RepairNoteLines is independent of both and reports on
 * saves that were cut short.
 */
#include "app/save_notes.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/drive_backend.h"

namespace {

// The launcher must stay first. The old folder list is still empty when it is looked at, so the
// duplicate test cannot skip it; after another file from the same folder, its old directory would
// never be noted.
constexpr InstallationFileKind kFileKinds[] = {InstallationFileKind::kLauncher,
                                               InstallationFileKind::kMainImage,
                                               InstallationFileKind::kCommandFile};

bool Holds(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Where each file was found, when it is another folder than the one written: c:\kel\, \KEL
// and . can name the very folder that the files came from, and then nothing moved.
void NoteOldDirectories(SaveNotes& notes, const InstallationState& state) {
    for (const InstallationFileKind kind : kFileKinds) {
        const std::string found = DosDirectoryOf(FileOf(state, kind).dos_path);
        if (found == notes.directory_dos || Holds(notes.old_directories, found)) {
            continue;
        }
        notes.old_directories.push_back(found);
        if (kind == InstallationFileKind::kLauncher) {
            notes.old_launcher_directory = found;
        }
    }
    notes.moved = !notes.old_directories.empty();
}

// The PATH entries that name KEL.COM's old folder, unless one already names the new one.
void AddPathEdits(SaveNotes& notes, const HostOptions& options, const DosView& view) {
    const std::string origin = PathOriginName(options.path_origin);
    if (origin.empty() || notes.old_launcher_directory.empty()) {
        return;
    }
    const std::vector<std::string_view> entries = ListEntries(options.path_variable);
    std::vector<std::string> folders;
    for (const std::string_view entry : entries) {
        // Expanded only for comparing. folders[i] belongs to entries[i], so the two lists must
        // keep the same length and order.
        folders.push_back(WithTrailingBackslash(ExpandPath(view, entry)));
    }
    if (Holds(folders, notes.directory_dos)) {
        return;
    }
    // Each matching entry gets its own edit, quoted as it was written, so a folder listed twice is
    // reported twice.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (folders[i] == notes.old_launcher_directory) {
            notes.edits.push_back({MoveEditKind::kPath, origin, Cp437ToUtf8(options.path_variable),
                                   Cp437ToUtf8(entries[i])});
        }
    }
}

// Each CD line once, though a batch file that runs twice runs it twice.
void AddDirectoryChangeEdits(SaveNotes& notes, const HostOptions& options) {
    std::vector<std::string> noted;
    for (const DirectoryChange& change : options.directory_changes) {
        // Any old folder counts here, while the PATH is checked only for the launcher's.
        if (Holds(notes.old_directories, WithTrailingBackslash(change.directory)) &&
            !Holds(noted, change.line.origin)) {
            noted.push_back(change.line.origin);
            notes.edits.push_back({MoveEditKind::kDirectoryChange, change.line.origin,
                                   change.line.text, Cp437ToUtf8(change.directory)});
        }
    }
}

}  // namespace

SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved) {
    SaveNotes notes;
    notes.directory_dos = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    notes.written = saved.written;
    // When nothing was written the host folder stays empty, and the notes show the DOS form alone.
    if (!saved.written.empty()) {
        notes.directory_host = HostFolderTextOf(saved.written.front());
    }
    // Without a previous data directory no old folders are noted, so moved stays false even if the
    // files lay in different places.
    if (!state.previous_data_directory.empty()) {
        NoteOldDirectories(notes, state);
    }
    const DosDrive* drive = MappedDriveOf(view, notes.directory_dos.front());
    // A drive that is not mapped leaves image empty, and the notes then read as for a folder
    // drive.
    if (drive != nullptr) {
        notes.image = drive->mapping.image;
    }
    notes.erased = saved.erased;
    notes.kept = saved.kept;
    notes.attributes_lost = saved.attributes_lost;
    // Expanded to its full path, because it is compared as text with the files left behind. Other
    // files in that list are passed over, and launcher_found stays empty if the launcher is not
    // among them.
    const std::string launcher =
        ExpandPath(view, FileOf(state, InstallationFileKind::kLauncher).dos_path);
    for (const PlacedFile& file : saved.left_behind) {
        if (file.dos_path == launcher) {
            notes.launcher_found = file;
        }
    }
    return notes;
}

void AddMoveEdits(SaveNotes& notes, const HostOptions& options, const DosView& view_at_start) {
    if (!notes.moved) {
        return;
    }
    AddPathEdits(notes, options, view_at_start);
    AddDirectoryChangeEdits(notes, options);
}

namespace {

std::string RepairLine(char letter, const SaveRepair& repair) {
    // For drive C and the folder \kel this gives C:\KEL\. The change to capitals comes before the
    // change to UTF-8, while the text is still in DOS bytes.
    const std::string folder = Cp437ToUtf8(
        WithTrailingBackslash(std::string(1, letter) + ":" + UpperCaseAscii(repair.folder)));
    const std::string where = folder + " (" + repair.host_text + ")";
    switch (repair.outcome) {
        case SaveRepairOutcome::kPutBack:
            return "kelconf: undid a save that was cut short, found in " + where +
                   ": its files are as they were before it";
        case SaveRepairOutcome::kFinished:
            return "kelconf: finished a save that was cut short after it had written every "
                   "file, found in " +
                   where;
        case SaveRepairOutcome::kCleared:
            return "kelconf: removed what a save that was cut short left in " + where;
        case SaveRepairOutcome::kNotRepaired:
            return "kelconf: cannot put right a save that was cut short, found in " + where + ": " +
                   repair.reason + "; its journal stays for the next run";
        // Covers a save that was found but not yet dealt with, so the line speaks of the next
        // read.
        default:
            return "kelconf: " + where +
                   " holds a save that was cut short; kelconf puts it right when it next reads "
                   "that folder";
    }
}

}  // namespace

std::vector<std::string> RepairNoteLines(const DosView& view) {
    std::vector<std::string> lines;
    for (const DosDrive& drive : view.drives) {
        // A drive without a backend has nothing to ask, and the call below would go through a null
        // pointer.
        if (!drive.mapped || drive.backend == nullptr) {
            continue;
        }
        for (const SaveRepair& repair : drive.backend->SaveRepairs()) {
            lines.push_back(RepairLine(drive.mapping.letter, repair));
        }
    }
    return lines;
}
