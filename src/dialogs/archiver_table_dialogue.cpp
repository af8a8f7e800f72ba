#include "dialogs/archiver_table_dialogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "dialogs/command_templates.h"
#include "install/archiver_entries.h"
#include "install/main_image.h"
#include "platform/bounded_text.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr std::size_t kExtensionLength = 3;
constexpr std::size_t kLetterAnswerCapacity = 1;

// The extensions while the dialogue runs; the main image gets them back on leaving.
struct ExtensionTable {
    std::array<ExtensionSlot, kMaximumExtensions> slots{};
    std::size_t count = 1;  // the slots in use, 1 to 10
};

enum class EntryEdit { kAdding, kChanging };

std::string_view SlotText(const ExtensionSlot& slot) {
    return {slot.data(), slot.size()};
}

std::size_t SlotOffset(std::size_t index) {
    return kExtensionTableOffset + kExtensionSlotSize * index;
}

// A main image that was loaded holds its config marker at offset 168 or later, so
// all ten slots lie within its bytes, and its last index is 0 to 9.
ExtensionTable TakeExtensionTable(const MainImage& main_image) {
    ExtensionTable table;
    table.count =
        static_cast<std::size_t>(std::clamp(LastIndex(main_image), 0, kMaximumExtensions - 1)) + 1;
    for (std::size_t i = 0; i < table.count; ++i) {
        std::copy_n(main_image.bytes.data() + SlotOffset(i), kExtensionSlotSize,
                    table.slots[i].begin());
    }
    return table;
}

void StoreExtensionTable(MainImage& main_image, const ExtensionTable& table) {
    for (std::size_t i = 0; i < table.count; ++i) {
        std::copy_n(table.slots[i].begin(), kExtensionSlotSize,
                    main_image.bytes.data() + SlotOffset(i));
    }
    main_image.bytes[kLastIndexOffset] = static_cast<std::uint8_t>(table.count - 1);
}

// KEL's own rule: every code from lower-case a up loses 0x20, which turns the
// small letters into capitals and changes a few other characters as well.
char StoredExtensionCharacter(char typed) {
    const auto code = static_cast<unsigned char>(typed);
    return code >= 0x61 ? static_cast<char>(code - 0x20) : typed;
}

std::size_t FindExtension(Console& console, const ExtensionTable& table, std::string_view word) {
    WriteLine(console, std::string("Give the extension you want to ").append(word));
    for (;;) {
        ExtensionSlot wanted{};
        ReadExtension(console, wanted);
        for (std::size_t i = 0; i < table.count; ++i) {
            if (table.slots[i] == wanted) {
                return i;
            }
        }
        WriteLine(console, "not present, try again");
    }
}

void ShowLabelledTemplate(Console& console, std::string_view label,
                          const std::string& command_template) {
    WriteText(console, label);
    FlushOutput(console);
    ShowCommandTemplate(console, command_template);
}

void ShowCurrentSettings(Console& console, const ArchiverEntry& entry) {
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
    WriteLine(console, file_list ? "that you want to archive? (y/n) [y]"
                                 : "that you want to archive? (y/n) [n]");
    for (;;) {
        const std::string answer = ReadLine(console, kLetterAnswerCapacity);
        if (answer.empty()) {
            return file_list;
        }
        const char letter = UpperCaseLetter(answer[0]);
        if (letter == 'Y' || letter == 'N') {
            return letter == 'Y';
        }
    }
}

void EditArchiverEntry(Console& console, const DosView& view, ArchiverEntry& entry,
                       const ExtensionSlot& slot, EntryEdit edit) {
    const EmptyAnswer empty_answer =
        edit == EntryEdit::kChanging ? EmptyAnswer::kKeepsTemplate : EmptyAnswer::kRefused;
    // A new extension starts without a file list.
    bool file_list = false;
    WriteLine(console);
    if (edit == EntryEdit::kChanging) {
        ShowCurrentSettings(console, entry);
        file_list = entry.third_command.empty();
    }
    WriteArchiverHelp(console, slot);
    WriteLine(console, "Enter program +arguments for extracting files");
    ReadCommandTemplate(console, view, entry.extract_command, empty_answer);
    file_list = AskFileListFlag(console, file_list);
    if (file_list) {
        WriteLine(console, "Enter program +arguments to process these files");
        ReadCommandTemplate(console, view, entry.second_command, empty_answer);
        entry.third_command.clear();
        return;
    }
    WriteLine(console, "Enter program +arguments for adding files to the archive");
    ReadCommandTemplate(console, view, entry.second_command, empty_answer);
    WriteLine(console, "Enter program +arguments for adding directory's (incl. the");
    WriteLine(console, "name of that direcory and preferably recursive)");
    ReadCommandTemplate(console, view, entry.third_command, empty_answer);
}

// Gives a notice for the next menu when nothing could be added.
std::string AddExtension(Console& console, const DosView& view, ExtensionTable& table,
                         ArchiverEntries& entries) {
    if (table.count == kMaximumExtensions) {
        return "Ten extensions are present, no more can be added";
    }
    const std::size_t added = table.count++;
    WriteLine(console, "Give the extension you want to add");
    ReadExtension(console, table.slots[added]);
    EditArchiverEntry(console, view, entries[added], table.slots[added], EntryEdit::kAdding);
    return {};
}

void ChangeExtension(Console& console, const DosView& view, const ExtensionTable& table,
                     ArchiverEntries& entries) {
    const std::size_t index = FindExtension(console, table, "change");
    EditArchiverEntry(console, view, entries[index], table.slots[index], EntryEdit::kChanging);
}

// Gives a notice for the next menu when nothing could be deleted.
std::string DeleteExtension(Console& console, ExtensionTable& table, ArchiverEntries& entries) {
    if (table.count == 1) {
        return "Only one extension is left, it cannot be deleted";
    }
    const std::size_t deleted = FindExtension(console, table, "delete");
    --table.count;
    for (std::size_t i = deleted; i < table.count; ++i) {
        entries[i] = entries[i + 1];
        table.slots[i] = table.slots[i + 1];
    }
    return {};
}

// The notice stands after the cleared menu, so that it stays on the screen until
// the next answer is typed.
void ShowMenu(Console& console, const ExtensionTable& table, const std::string& notice) {
    ClearWindow(console);
    WriteLine(console);
    WriteLine(console, "Current extensions are:");
    for (std::size_t i = 0; i < table.count; ++i) {
        WriteLine(console, SlotText(table.slots[i]));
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
    WriteText(console, "Make your choice ");
    FlushOutput(console);
}

}  // namespace

void ArchiverTableDialogue(Console& console, const DosView& view, InstallationState& state) {
    ExtensionTable table = TakeExtensionTable(state.main_image);
    std::string notice;
    for (;;) {
        ShowMenu(console, table, notice);
        notice.clear();
        const std::string answer = ReadLine(console, kLetterAnswerCapacity);
        const char choice = answer.empty() ? '\0' : UpperCaseLetter(answer[0]);
        if (choice == 'M') {
            break;
        }
        if (choice == 'A') {
            notice = AddExtension(console, view, table, state.archiver_entries);
        } else if (choice == 'C') {
            ChangeExtension(console, view, table, state.archiver_entries);
        } else if (choice == 'D') {
            notice = DeleteExtension(console, table, state.archiver_entries);
        }
    }
    StoreExtensionTable(state.main_image, table);
}

// A short answer is padded with blanks, so that the same answer always gives the
// same four bytes.
void ReadExtension(Console& console, ExtensionSlot& slot) {
    std::string answer = ReadLine(console, kLineCapacity);
    while (answer.size() > kExtensionLength) {
        WriteLine(console, "not a correct ext. Try again");
        answer = ReadLine(console, kLineCapacity);
    }
    answer.resize(kExtensionLength, ' ');
    for (std::size_t i = 0; i < kExtensionLength; ++i) {
        slot[i] = StoredExtensionCharacter(answer[i]);
    }
    slot[kExtensionLength] = ' ';
}
