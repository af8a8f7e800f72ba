/*
 * Carries out a run of settings given on the command line, gathering its text in out and errors
 * and returning the exit status. RunScriptedSettings reads the document for --apply, loads the
 * installation, and takes every edit in memory while the untouched state is kept beside it.
 * NetResultOf compares the two, and its state, not the edited one, goes on to the dry run or the
 * save. The view stays in its looking mode until SaveSettings ends it just before writing, so each
 * earlier return leaves the installation's settings unsaved.
 */
#include "app/scripted_settings.h"

#include <optional>
#include <utility>

#include "app/applied_document.h"
#include "app/discovery.h"
#include "app/dos_view_setup.h"
#include "app/net_result.h"
#include "app/report_diff.h"
#include "app/run_notes.h"
#include "app/save_notes.h"
#include "app/saving.h"
#include "app/setting_changes.h"
#include "app/settings_document.h"
#include "app/show_report.h"
#include "app/show_report_text.h"
#include "platform/dos/folder_listings.h"

namespace {

constexpr int kNotUsable = 1;
constexpr int kRefused = 65;

// Where the run writes its lines on standard error.
struct Notes {
    // A reference, so the helpers append to the caller's string even though they take Notes as
    // const.
    std::string& errors;
    bool quiet = false;
};

// A note, which --quiet leaves out; errors and refusals are written whatever it says.
void Note(const Notes& notes, const std::string& line) {
    if (!notes.quiet) {
        notes.errors += "kelconf: " + line + '\n';
    }
}

void Error(const Notes& notes, const std::string& line) {
    notes.errors += "kelconf: " + line + '\n';
}

// The run-time error line is written even under --quiet; only the explaining line after it is left
// out. The DOS error number becomes the exit status.
int FailedWith(const Notes& notes, const IoFailure& failure) {
    notes.errors += RuntimeErrorLine(failure) + '\n';
    if (!notes.quiet) {
        notes.errors += FailureNoteLine(failure) + '\n';
    }
    return failure.error_number;
}

int GetSetting(const InstallationState& state, const std::string& key_text, std::string& out,
               const Notes& notes) {
    // The key is used without a test, so its text must be one that ReadSettingKey accepts before
    // the run gets here. The same holds for the keys in ApplyChanges.
    const SettingKey key = *ReadSettingKey(key_text).key;
    const std::optional<std::string> value = ShownSettingValue(state, key);
    if (!value) {
        Error(notes, ArchiverKey(key) + ": no such extension");
        return kNotUsable;
    }
    out += *value + '\n';
    return 0;
}

void Keep(std::vector<SettingRefusal>& refusals, const std::optional<SettingRefusal>& refusal) {
    if (refusal) {
        refusals.push_back(*refusal);
    }
}

// Changes are taken in the order given, and each sees what the earlier ones left: an extension
// begun by one can be removed by the next. A refusal is collected and does not stop the rest, so
// one run reports them all.
void ApplyChanges(SettingsEdit& edit, DosView& view, const std::vector<SettingChange>& changes,
                  std::vector<SettingRefusal>& refusals) {
    for (const SettingChange& change : changes) {
        if (change.kind == SettingChangeKind::kUnset) {
            const SettingKey key = *ReadSettingKey(change.argument).key;
            Keep(refusals, UnsetSetting(edit, key, "--unset " + change.argument));
            continue;
        }
        const KeyAndValue given = SplitKeyAndValue(change.argument);
        const SettingKey key = *ReadSettingKey(given.key).key;
        Keep(refusals, ChangeSetting(edit, view, key, given.value, "--set " + change.argument));
    }
}

// The edit of the whole run, --apply's first.
std::vector<SettingRefusal> EditSettings(SettingsEdit& edit, DosView& view,
                                         const ScriptChoices& script,
                                         const std::optional<SettingsDocument>& document) {
    std::vector<SettingRefusal> refusals;
    if (document) {
        refusals = ApplyDocument(edit, view, *document, "--apply " + *script.apply_file);
    }
    ApplyChanges(edit, view, script.changes, refusals);
    // Judged only after the last change, because the commands of a new extension arrive one change
    // at a time and it is unfinished in between.
    for (SettingRefusal& refusal : UnfinishedArchivers(edit)) {
        refusals.push_back(std::move(refusal));
    }
    return refusals;
}

int PrintDryRun(const ShowReport& before, InstallationState& after, std::string& out,
                const Notes& notes) {
    // Asked first, so that a dry run ends with the same refusal as a real save would when the
    // state alone shows it.
    if (const std::string refusal = SaveRefusal(after); !refusal.empty()) {
        Error(notes, refusal);
        return kRefused;
    }
    // Starting from a copy of the earlier report keeps whatever ShowSettings does not renew equal
    // in both texts, and so out of the diff.
    ShowReport changed = before;
    ShowSettings(after, changed);
    out += UnifiedDiff(ShowReportText(before), ShowReportText(changed));
    return 0;
}

// A refusal that the state alone shows comes before the folder of a new KEL directory is made.
// The notes name what still names an old folder, read in the view as the run found it.
int SaveSettings(DosView& view, const SettingsEdit& edit, InstallationState& result,
                 const HostOptions& options, const DosView& view_at_start, const Notes& notes) {
    if (const std::string refusal = SaveRefusal(result); !refusal.empty()) {
        Error(notes, refusal);
        return kRefused;
    }
    // The net result may not carry the directory of the edit; the folder is made only when it
    // does, or an unused one would be left on the drive.
    const bool makes_directory =
        !edit.directory_to_make.empty() && result.data_directory == edit.state.data_directory;
    if (makes_directory && MakeDirectory(view, edit.directory_to_make) != kDosNone) {
        Error(notes, edit.directory_origin + ": the directory cannot be made");
        return kRefused;
    }
    view.reads_only = false;
    const SaveResult saved = SaveInstallation(view, result);
    if (makes_directory && (Failed(saved.failure) || !saved.refusal.empty())) {
        // Nothing was written into the folder made for the save, so it goes again.
        RemoveEmptyDirectory(view, edit.directory_to_make);
    }
    // A failure is looked at before a refusal, since it has its own exit status, the DOS error
    // number, while a refusal gives 65.
    if (Failed(saved.failure)) {
        return FailedWith(notes, saved.failure);
    }
    if (!saved.refusal.empty()) {
        Error(notes, saved.refusal);
        return kRefused;
    }
    if (!notes.quiet) {
        SaveNotes save_notes = NoteSave(view, result, saved);
        AddMoveEdits(save_notes, options, view_at_start);
        for (const std::string& line : SaveNoteLines(save_notes)) {
            notes.errors += line + '\n';
        }
    }
    return 0;
}

}  // namespace

int RunScriptedSettings(const HostOptions& options, const std::filesystem::path& working_directory,
                        std::string& out, std::string& errors) {
    const Notes notes{errors, options.run.quiet};
    const ScriptChoices& script = options.run.script;
    std::optional<SettingsDocument> document;
    if (script.apply_file) {
        // Read before any drive is looked at, so a document that cannot be read ends the run
        // without touching the installation.
        DocumentReading reading = ReadApplyDocument(*script.apply_file, working_directory);
        if (!reading.error.empty()) {
            Error(notes, reading.error);
            return kUsageErrorStatus;
        }
        document = std::move(reading.document);
    }

    // Looked at as --show looks: a read-only file is no obstacle until saving finds it.
    DosView view = MakeDosView(options, working_directory);
    view.reads_only = true;
    const DosView view_at_start = view;  // a new KEL directory is entered to test it
    InstallationState loaded;
    SettingsEdit edit;
    // Declared outside the block because the dry run needs it later. The block itself ends the
    // kept folder listings before a save can make them out of date.
    ShowReport before;
    {
        // Nothing changes a folder until the save: each is read once.
        const KeptFolderListings kept(view);
        InstallationLoad load = LoadInstallation(view);
        // Written straight to errors, so --quiet does not hide them, and before the load is
        // judged, so they appear even when it failed.
        for (const std::string& line : RepairNoteLines(view)) {
            errors += line + '\n';
        }
        if (Failed(load.failure)) {
            return FailedWith(notes, load.failure);
        }
        if (!Found(load)) {
            errors += MissingInstallationLines(GatherMissingInstallation(options, view, load));
            return kNotUsable;
        }
        if (script.get_key) {
            return GetSetting(load.state, *script.get_key, out, notes);
        }
        if (document && !document->host_keys.empty()) {
            Note(notes, "--apply " + *script.apply_file + ": " + HostKeysNote(document->host_keys));
        }
        if (script.dry_run) {
            // The report has to be taken here: the next steps move the loaded state away and edit
            // it, and may change the view's current directory.
            before = ShowLoadedInstallation(options, view, load.state);
        }
        loaded = load.state;
        edit.state = std::move(load.state);
        const std::vector<SettingRefusal> refusals = EditSettings(edit, view, script, document);
        // Every refusal is printed, but a single one is enough to leave all the changes unsaved.
        for (const SettingRefusal& refusal : refusals) {
            Error(notes, refusal.origin + ": " + refusal.reason);
        }
        if (!refusals.empty()) {
            return kRefused;
        }
    }
    NetResult result = NetResultOf(std::move(loaded), edit.state);
    // Edits that cancel out, such as a value set and then set back, count as no change and end
    // with status 0.
    if (!result.changed) {
        Note(notes, "nothing to change");
        return 0;
    }
    if (script.dry_run) {
        return PrintDryRun(before, result.state, out, notes);
    }
    return SaveSettings(view, edit, result.state, options, view_at_start, notes);
}

bool WritesReport(const ScriptChoices& script) {
    return script.get_key || script.dry_run;
}
