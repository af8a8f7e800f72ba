/*
 * Runs the menu in which archiver extensions are added, changed and deleted. ArchiverTableDialogue
 * loops over ShowMenu and one typed letter, and hands the work to AddExtension, ChangeExtension or
 * DeleteExtension. These collect the answers first and alter the InstallationState only at their
 * end, through the edit functions of the install code. A refusal comes back as a text, which the
 * loop passes to the next ShowMenu. Adding and changing share EditArchiverEntry, which fills an
 * entry that is not yet part of the state.
 */
#include "dialogs/archiver_table_dialogue.h"

#include <string>
#include <string_view>

#include "dialogs/command_templates.h"
#include "install/archiver_entries.h"
#include "install/installation_edits.h"
#include "install/main_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr std::size_t kLetterAnswerCapacity = 1;

// Decides two things in EditArchiverEntry: whether the present settings are shown first, and
// whether an empty answer keeps a command or is refused.
enum class EntryEdit { kAdding, kChanging };

// Asks until the extension named is in the table; gives it and the index of its first slot.
int FindExtension(Console& console, const InstallationState& state, std::string_view word,
                  ExtensionSlot& extension) {
    WriteLine(console, std::string("Give the extension you want to ").append(word));
    for (;;) {
        ReadExtension(console, extension);
        // Checked before the lookup, so that FindArchiverExtension is asked only for an extension
        // that is there and the index can be used without a further test. Otherwise the reason is
        // shown and the question repeats.
        const EditRefusal missing = MissingExtensionRefusal(state, extension);
        if (!Refused(missing)) {
            return FindArchiverExtension(state, extension);
        }
        WriteLine(console, missing.message);
    }
}

void ShowLabelledTemplate(Console& console, std::string_view label,
                          const std::string& command_template) {
    WriteText(console, label);
    FlushOutput(console);
    ShowCommandTemplate(console, command_template);
}

void ShowCurrentSettings(Console& console, const ArchiverEntry& entry) {
    // File-list mode is read from the entry itself: an empty third command means yes. The second
    // command is then the one for the list, otherwise the one for adding a file.
    const bool file_list = entry.third_command.empty();
    WriteLine(console, "Current settings are:");
    WriteLine(console);
    ShowLabelledTemplate(console, "EXTRACT: ", entry.extract_command);
    WriteText(console, "FILELIST ");
    if (!file_list) {
        WriteText(console, "NOT ");
    }
    WriteLine(console, "POSSIBLE");
    if (file_list) {
        ShowLabelledTemplate(console, "FILELIST: ", entry.second_command);
    } else {
        ShowLabelledTemplate(console, "ADD FILE: ", entry.second_command);
        ShowLabelledTemplate(console, "ADD DIRECTORY: ", entry.third_command);
    }
    WriteLine(console, "If you don't want to change a line just type <enter>");
    WriteLine(console);
}

void WriteArchiverHelp(Console& console, const ExtensionSlot& slot) {
    WriteLine(console, "In the following where you must type a program name it means:");
    WriteLine(console, "The full path and the extension are required, unless your");
    WriteLine(console, "program is in your PATH,");
    WriteLine(console, std::string("for the name of the ")
                           .append(SlotText(slot))
                           .append("-file you must type: filename,"));
    WriteLine(console, "for the name of the filelist type: C:\\MAINKEL.DAT");
    WriteLine(console, "for the name of the file or directory to add type: file and");
    WriteLine(console, "for the path to where the files must be extracted type: topath");
    WriteLine(console);
}

// The flag in brackets is what an empty answer keeps.
bool AskFileListFlag(Console& console, bool file_list) {
    WriteLine(console, "Is it possible to make a file with the program names in it");
    // The letter in brackets must match file_list, since an empty answer below returns that value.
    WriteLine(console, file_list ? "that you want to archive? (y/n) [y]"
                                 : "that you want to archive? (y/n) [n]");
    for (;;) {
        const std::string answer = ReadLine(console, kLetterAnswerCapacity);
        if (answer.empty()) {
            return file_list;
        }
        const char letter = UpperCaseLetter(answer[0]);
        // Any other letter is passed over without a message, and the loop waits for a new answer.
        if (letter == 'Y' || letter == 'N') {
            return letter == 'Y';
        }
    }
}

void EditArchiverEntry(Console& console, const DosView& view, ArchiverEntry& entry,
                       const ExtensionSlot& slot, EntryEdit edit) {
    // A new entry has no earlier command to fall back on, so an empty answer is refused there.
    // When changing, it keeps the command already in the entry.
    const EmptyAnswer empty_answer =
        edit == EntryEdit::kChanging ? EmptyAnswer::kKeepsTemplate : EmptyAnswer::kRefused;
    // A new extension starts without a file list.
    bool file_list = false;
    WriteLine(console);
    if (edit == EntryEdit::kChanging) {
        ShowCurrentSettings(console, entry);
        // Takes the present mode as the default of the question below, so that pressing enter all
        // the way through keeps it.
        file_list = entry.third_command.empty();
    }
    WriteArchiverHelp(console, slot);
    WriteLine(console, "Enter program +arguments for extracting files");
    ReadCommandTemplate(console, view, entry.extract_command, empty_answer);
    file_list = AskFileListFlag(console, file_list);
    if (file_list) {
        WriteLine(console, "Enter program +arguments to process these files");
        ReadCommandTemplate(console, view, entry.second_command, empty_answer);
        // The empty third command is the only record of file-list mode made here. If an entry used
        // to have a command for directories, leaving it would make the entry read as "not
        // possible" next time.
        entry.third_command.clear();
        return;
    }
    WriteLine(console, "Enter program +arguments for adding files to the archive");
    ReadCommandTemplate(console, view, entry.second_command, empty_answer);
    WriteLine(console, "Enter program +arguments for adding directory's (incl. the");
    WriteLine(console, "name of that direcory and preferably recursive)");
    ReadCommandTemplate(console, view, entry.third_command, empty_answer);
}

// Each gives a notice for the next menu when the table refused the change.
std::string AddExtension(Console& console, const DosView& view, InstallationState& state) {
    // Asked before any question, so that nobody types a whole entry for a table that cannot take
    // it.
    if (const EditRefusal full = AddingArchiverEntryRefusal(state); Refused(full)) {
        return full.message;
    }
    WriteLine(console, "Give the extension you want to add");
    ExtensionSlot extension{};
    ReadExtension(console, extension);
    ArchiverEntry entry;
    EditArchiverEntry(console, view, entry, extension, EntryEdit::kAdding);
    // The table can still refuse the entry at this point, for a reason that the first check did
    // not cover. The message then goes to the menu as its notice.
    return AddArchiverEntry(state, extension, entry).message;
}

std::string ChangeExtension(Console& console, const DosView& view, InstallationState& state) {
    ExtensionSlot extension{};
    const int index = FindExtension(console, state, "change", extension);
    // A copy, so the table keeps its old commands while the questions are answered. The new ones
    // reach the state only through ChangeArchiverEntry, which finds the slot by extension and not
    // by this index.
    ArchiverEntry entry = state.archiver_entries[static_cast<std::size_t>(index)];
    EditArchiverEntry(console, view, entry, extension, EntryEdit::kChanging);
    return ChangeArchiverEntry(state, extension, entry).message;
}

std::string DeleteExtension(Console& console, InstallationState& state) {
    // Comes first for the same reason as in AddExtension: when deleting is refused whatever the
    // extension, none is asked for.
    if (const EditRefusal last = DeletingArchiverEntryRefusal(state); Refused(last)) {
        return last.message;
    }
    ExtensionSlot extension{};
    // The index is not needed. The call is made to fill extension with one that the table holds,
    // and DeleteArchiverEntry takes it from there.
    FindExtension(console, state, "delete", extension);
    return DeleteArchiverEntry(state, extension).message;
}

// The notice stands after the cleared menu, so that it stays on the screen until
// the next answer is typed.
void ShowMenu(Console& console, const ExtensionTable& table, const std::string& notice) {
    ClearWindow(console);
    WriteLine(console);
    WriteLine(console, "Current extensions are:");
    // The loop includes last_index, which is the index of the last slot in use.
    for (int index = 0; index <= table.last_index; ++index) {
        WriteLine(console, SlotText(table.slots[static_cast<std::size_t>(index)]));
    }
    WriteLine(console);
    WriteLine(console, "Add an extension");
    WriteLine(console, "Change an extension");
    WriteLine(console, "Delete an extension");
    WriteLine(console, "Main menu");
    WriteLine(console);
    if (!notice.empty()) {
        WriteLine(console, notice);
    }
    // The prompt has no line end, so it is flushed to be on the screen before the answer is read.
    WriteText(console, "Make your choice ");
    FlushOutput(console);
}

}  // namespace

void ArchiverTableDialogue(Console& console, const DosView& view, InstallationState& state) {
    // Lives outside the loop because it is set in one round and shown in the next.
    std::string notice;
    for (;;) {
        ShowMenu(console, state.extension_table, notice);
        // Cleared once shown; otherwise an old refusal would come back after an answer that picks
        // no action.
        notice.clear();
        const std::string answer = ReadLine(console, kLetterAnswerCapacity);
        // An empty answer has no first character to look at. The zero stands in for it and matches
        // no choice, so the menu is simply drawn again, as it is for an unknown letter.
        const char choice = answer.empty() ? '\0' : UpperCaseLetter(answer[0]);
        if (choice == 'M') {
            return;
        }
        if (choice == 'A') {
            notice = AddExtension(console, view, state);
        } else if (choice == 'C') {
            notice = ChangeExtension(console, view, state);
        } else if (choice == 'D') {
            notice = DeleteExtension(console, state);
        }
    }
}

// A short answer is padded with blanks, so that the same answer always gives the
// same four bytes.
void ReadExtension(Console& console, ExtensionSlot& slot) {
    for (;;) {
        // ExtensionFromText both judges the line and fills the slot. The loop ends only on an
        // accepted line, so callers can use the slot without checking it.
        const EditRefusal refusal = ExtensionFromText(ReadLine(console, kLineCapacity), slot);
        if (!Refused(refusal)) {
            return;
        }
        WriteLine(console, refusal.message);
    }
}
