/*
 * Takes the text given for one setting, judges it much as the dialogue judges an answer, and
 * stores it in the SettingsEdit in memory. ChangeSetting lets a value already in force pass,
 * refuses most empty ones and hands the rest to the function for its kind of key; an empty
 * optional means accepted, otherwise the refusal carries origin and reason. Two things are noted
 * in the edit for later: a directory still to be made, for the save, and each extension begun,
 * which UnfinishedArchivers must check after the last change.
 */
#include "app/setting_changes.h"

#include <algorithm>
#include <cstdint>

#include "app/display_option_values.h"
#include "app/show_report.h"
#include "dialogs/colour_dialogue.h"
#include "dialogs/data_directory_dialogue.h"
#include "dialogs/program_command_prompt.h"
#include "install/installation_edits.h"
#include "install/setting_words.h"
#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "platform/dos/dos_path.h"

namespace {

constexpr char kControlZ = 26;
// The dialogue's empty answer keeps the value in force; here leaving the key out does.
constexpr const char* kEmptyValue = "an empty value; leave the key out to keep the one in force";

using Refusal = std::optional<SettingRefusal>;

// A typed line in code page 437, or why the value cannot be one.
struct TypedLine {
    // Meant for use only while refusal is empty; the refusing returns leave it empty.
    std::string bytes;
    std::string refusal;
};

// A value as the dialogue would have had it typed. A line end, a Ctrl-Z or a NUL can never be
// typed there, and would end a line of KEL.CFG or the editor slot early.
TypedLine TypedLineOf(std::string_view value, bool program_command) {
    std::optional<std::string> bytes = Utf8ToCp437Exactly(value);
    if (!bytes) {
        return {{}, "holds a character that code page 437 lacks"};
    }
    const bool breaks_a_line = std::any_of(bytes->begin(), bytes->end(), [](char c) {
        return c == '\r' || c == '\n' || c == kControlZ || c == '\0';
    });
    if (program_command && breaks_a_line) {
        return {{}, "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"};
    }
    return {std::move(*bytes), {}};
}

// The program command of a value, as the prompt finds it, cut to what KEL keeps.
TypedLine ProgramCommandOf(const DosView& view, std::string_view value) {
    TypedLine line = TypedLineOf(value, true);
    if (!line.refusal.empty()) {
        return line;
    }
    // An empty answer means that no program was found. The lookup sees the whole value and the cut
    // to kPathCapacity follows, so a long value is shortened without a refusal.
    const std::string command = FindProgramCommand(view, line.bytes);
    if (command.empty()) {
        return {{}, "program not found"};
    }
    return {Bounded(command, kPathCapacity), {}};
}

Refusal Refuse(const std::string& origin, std::string reason) {
    return SettingRefusal{origin, std::move(reason)};
}

Refusal ChangeEditor(SettingsEdit& edit, const DosView& view, const std::string& value,
                     const std::string& origin) {
    const TypedLine command = ProgramCommandOf(view, value);
    if (!command.refusal.empty()) {
        return Refuse(origin, command.refusal);
    }
    // Compared as shown text, not as bytes, so a command that reads the same leaves the stored
    // editor command untouched.
    if (Cp437ToUtf8(command.bytes) != Cp437ToUtf8(EditorText(edit.state.main_image))) {
        SetEditorCommand(edit.state, command.bytes);
    }
    return std::nullopt;
}

// Whether MakeDirectory could make the directory, judged without making it: a name that is
// free in a folder that exists, on a drive that may be written.
bool DirectoryCouldBeMade(const DosView& view, std::string_view directory) {
    return !IsOnReadOnlyDrive(view, directory) &&
           LocateDosPath(view, directory).lookup == DosLookup::kMissing;
}

// As the dialogue: the answer is stored as a full path, and tested by changing into it; one
// that cannot be entered is to be made, as answering y does.
Refusal ChangeKelDirectory(SettingsEdit& edit, DosView& view, const std::string& value,
                           const std::string& origin) {
    const TypedLine answer = TypedLineOf(value, false);
    if (!answer.refusal.empty()) {
        return Refuse(origin, answer.refusal);
    }
    // Worked out before the directory is entered, as a relative answer depends on the current
    // directory. The length is also judged first, so a path that is too long leaves the view where
    // it was.
    const std::string stored = StoredDataDirectory(view, answer.bytes);
    if (const EditRefusal too_long = DataDirectoryRefusal(stored); Refused(too_long)) {
        return Refuse(origin, too_long.message);
    }
    std::string to_make;
    // Success leaves the view in the new directory, which is why this function needs a view it may
    // change.
    if (ChangeDirectory(view, answer.bytes) != kDosNone) {
        if (!DirectoryCouldBeMade(view, answer.bytes)) {
            return Refuse(origin, "no such directory, and it cannot be made");
        }
        // Kept as a full path, because the folder is made only at the save, when the view's
        // current directory may be another one.
        to_make = ExpandPath(view, answer.bytes);
    }
    // Leaves directory_to_make alone: if an earlier change chose this same directory and it does
    // not exist yet, it must still be made.
    if (Cp437ToUtf8(stored) == Cp437ToUtf8(edit.state.data_directory)) {
        return std::nullopt;
    }
    // The result can be dropped because DataDirectoryRefusal has already passed this same path.
    static_cast<void>(SetDataDirectory(edit.state, stored));
    // Overwritten even with an empty path, so that a folder noted for an earlier choice is not
    // made once a later change picks a directory that exists.
    edit.directory_to_make = to_make;
    edit.directory_origin = to_make.empty() ? std::string() : origin;
    return std::nullopt;
}

Refusal ChangeColour(SettingsEdit& edit, const SettingKey& key, const std::string& value,
                     const std::string& origin) {
    const std::optional<std::int32_t> number = ParseColourNumber(value);
    if (!number) {
        return Refuse(origin, "not a number");
    }
    // Only the low eight bits are stored: a parsed 263, which is 0x107, becomes 7 and is not
    // refused.
    SetColour(edit.state, key.colour, static_cast<std::uint8_t>(*number & 0xFF));
    return std::nullopt;
}

Refusal ChangeDisplayOptions(SettingsEdit& edit, const SettingKey& key, const std::string& value,
                             const std::string& origin) {
    // Starts from the options as edited so far, so that several display keys in one run add up
    // instead of undoing each other.
    const DisplayOptionsValue changed =
        DisplayOptionsWith(edit.state.working_display_options, key.kind, value);
    if (!changed.display_options) {
        return Refuse(origin, changed.refusal);
    }
    SetDisplayOptions(edit.state, *changed.display_options);
    return std::nullopt;
}

// A command of an extension not in the table adds the extension at the end, as Add does.
Refusal ChangeArchiverCommand(SettingsEdit& edit, const DosView& view, const SettingKey& key,
                              const std::string& value, const std::string& origin) {
    InstallationState& state = edit.state;
    int index = FindArchiverExtension(state, key.extension);
    // Points into the entry itself, or is null for a new extension. It must not be used once the
    // table is changed further down.
    const std::string* in_force = index < 0
                                      ? nullptr
                                      : &(state.archiver_entries[static_cast<std::size_t>(index)].*
                                          PlaceOf(key.command).stored);
    // Judged before the extension is begun, so a refused command does not leave an empty new entry
    // in the table.
    const CommandValue taken = CommandTemplateFor(view, value, key.command, in_force);
    if (!taken.command_template) {
        return Refuse(origin, taken.refusal);
    }
    if (index < 0) {
        if (const EditRefusal full = BeginArchiverEntry(state, key.extension); Refused(full)) {
            return Refuse(origin, full.message);
        }
        // The key and origin are kept so that UnfinishedArchivers can name the change that began
        // the extension if a command is still lacking at the end.
        edit.begun.push_back({key, origin});
        index = state.extension_table.last_index;
    }
    // A copy is changed in one command and handed back whole, which keeps the entry's other
    // commands as they were.
    ArchiverEntry entry = state.archiver_entries[static_cast<std::size_t>(index)];
    entry.*PlaceOf(key.command).stored = *taken.command_template;
    static_cast<void>(ChangeArchiverEntry(state, key.extension, entry));
    return std::nullopt;
}

}  // namespace

std::optional<SettingRefusal> ChangeSetting(SettingsEdit& edit, DosView& view,
                                            const SettingKey& key, const std::string& value,
                                            const std::string& origin) {
    // A value equal to the one shown passes before any check. An editor whose program can no
    // longer be found may therefore be set to its own current text, while any other text must pass
    // the lookup.
    const std::optional<std::string> in_force = ShownSettingValue(edit.state, key);
    if (in_force && *in_force == value) {
        return std::nullopt;
    }
    // The third command alone may be emptied, as for it an empty command is a choice of its own
    // and not a missing answer.
    const bool third =
        key.kind == SettingKind::kArchiverCommand && key.command == ArchiverCommand::kThird;
    if (value.empty() && !third) {
        return Refuse(origin, kEmptyValue);
    }
    switch (key.kind) {
        case SettingKind::kEditor:
            return ChangeEditor(edit, view, value, origin);
        case SettingKind::kKelDirectory:
            return ChangeKelDirectory(edit, view, value, origin);
        case SettingKind::kColour:
            return ChangeColour(edit, key, value, origin);
        case SettingKind::kDisplayValue:
        case SettingKind::kColumns:
        case SettingKind::kSort:
        case SettingKind::kTime:
        case SettingKind::kHidden:
        case SettingKind::kPreserveDirectory:
            return ChangeDisplayOptions(edit, key, value, origin);
        case SettingKind::kArchiverCommand:
            return ChangeArchiverCommand(edit, view, key, value, origin);
        case SettingKind::kArchiver:
            break;
    }
    return Refuse(origin, "only archivers.EXT can be unset");
}

// Reads only the key's extension. A record in edit.begun stays after the deletion, and
// UnfinishedArchivers passes over it unless the extension is begun again.
std::optional<SettingRefusal> UnsetSetting(SettingsEdit& edit, const SettingKey& key,
                                           const std::string& origin) {
    if (FindArchiverExtension(edit.state, key.extension) < 0) {
        return Refuse(origin, "no such extension");
    }
    if (const EditRefusal refusal = DeleteArchiverEntry(edit.state, key.extension);
        Refused(refusal)) {
        return Refuse(origin, refusal.message);
    }
    return std::nullopt;
}

// Checks only extensions begun in this run, not incomplete ones that were loaded. Walking from the
// newest record makes an extension begun twice answer for its latest start: with A, B, then A
// again after an unset, the second A and B are judged and the first A is skipped.
std::vector<SettingRefusal> UnfinishedArchivers(const SettingsEdit& edit) {
    std::vector<SettingRefusal> refusals;
    std::vector<ExtensionSlot> looked_at;
    for (auto begun = edit.begun.rbegin(); begun != edit.begun.rend(); ++begun) {
        const ExtensionSlot& extension = begun->key.extension;
        const int index = FindArchiverExtension(edit.state, extension);
        if (index < 0 ||
            std::find(looked_at.begin(), looked_at.end(), extension) != looked_at.end()) {
            continue;  // deleted again, or told once already
        }
        looked_at.push_back(extension);
        const ArchiverEntry& entry = edit.state.archiver_entries[static_cast<std::size_t>(index)];
        // The third command is not asked for, since it may be empty.
        const bool without_extract = entry.extract_command.empty();
        const bool without_second = entry.second_command.empty();
        if (without_extract || without_second) {
            // Inserting at the front turns the backward walk round again, so the refusals come out
            // in the order the extensions were begun: B, then the second A.
            refusals.insert(refusals.begin(),
                            {begun->origin, ArchiverKey(begun->key) + " is new, and needs " +
                                                MissingCommands(without_extract, without_second)});
        }
    }
    return refusals;
}

// Callers must test whether the template is present, not whether it is empty: an absent one is a
// refusal, while an empty one is valid for the third command.
CommandValue CommandTemplateFor(const DosView& view, std::string_view value,
                                ArchiverCommand command, const std::string* in_force) {
    // Hands back the stored template itself, without looking for the program or encoding the text
    // again, so its bytes stay exactly as they are.
    if (in_force != nullptr && value == ShownCommand(*in_force)) {
        return {*in_force, {}};
    }
    if (value.empty()) {
        if (command == ArchiverCommand::kThird) {
            return {std::string(), {}};  // file-list mode
        }
        return {std::nullopt, kEmptyValue};
    }
    const TypedLine typed = ProgramCommandOf(view, value);
    if (!typed.refusal.empty()) {
        return {std::nullopt, typed.refusal};
    }
    std::string command_template = EncodeKeywords(typed.bytes);
    // The lookup may have turned the value into the command already in force. Returning the stored
    // template then keeps a different encoding of the same shown text from counting as a change.
    if (in_force != nullptr && ShownCommand(command_template) == ShownCommand(*in_force)) {
        return {*in_force, {}};
    }
    return {std::move(command_template), {}};
}

// At least one argument must be true; with both false it would still name the second command.
std::string MissingCommands(bool without_extract, bool without_second) {
    if (without_extract && without_second) {
        return "its extract and second";
    }
    return without_extract ? "its extract" : "its second";
}
