#include "app/save_notes.h"

#include "platform/cp437.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/drive_backend.h"

SaveNotes NoteSave(const DosView& view, const InstallationState& state, const SaveResult& saved) {
    SaveNotes notes;
    notes.directory_dos = WithTrailingBackslash(ExpandPath(view, state.data_directory));
    notes.written = saved.written;
    if (!saved.written.empty()) {
        notes.directory_host = HostFolderTextOf(saved.written.front());
    }
    notes.moved = !state.previous_data_directory.empty();
    notes.erased = saved.erased;
    notes.kept = saved.kept;
    notes.attributes_lost = saved.attributes_lost;
    const std::string launcher =
        ExpandPath(view, FileOf(state, InstallationFileKind::kLauncher).dos_path);
    for (const PlacedFile& file : saved.left_behind) {
        if (file.dos_path == launcher) {
            notes.launcher_found = file;
        }
    }
    return notes;
}

namespace {

std::string RepairLine(char letter, const SaveRepair& repair) {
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
        default:
            return "kelconf: " + where +
                   " holds a save that was cut short; a run of kelconf without --show puts it "
                   "right";
    }
}

}  // namespace

std::vector<std::string> RepairNoteLines(const DosView& view) {
    std::vector<std::string> lines;
    for (const DosDrive& drive : view.drives) {
        if (!drive.mapped || drive.backend == nullptr) {
            continue;
        }
        for (const SaveRepair& repair : drive.backend->SaveRepairs()) {
            lines.push_back(RepairLine(drive.mapping.letter, repair));
        }
    }
    return lines;
}
