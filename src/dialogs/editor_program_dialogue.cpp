/*
 * Shows the current editor, reads a new program command and stores it in the main image in memory.
 * The prompt helper searches for the program and asks again until it is found.
 */
#include "dialogs/editor_program_dialogue.h"

#include <string>

#include "dialogs/program_command_prompt.h"
#include "install/installation_edits.h"
#include "platform/bounded_text.h"

namespace {

void ShowEditor(Console& console, const std::string& editor_text) {
    WriteLine(console, "Warning!! If you are not using Q.COM as an editor you are not able to");
    WriteLine(console, "view the archiving files!");
    WriteText(console, "Current editor is: ");
    WriteLine(console, editor_text);
    WriteText(console, "Give the new editor:[");
    WriteText(console, editor_text);
    WriteLine(console, "]");
}

}  // namespace

void EditorProgramDialogue(Console& console, const DosView& view, InstallationState& state) {
    // A slot without a NUL in its 80 bytes shows its first 79 characters.
    ShowEditor(console, EditorText(state.main_image));

    const std::string answer = Bounded(ReadProgramCommand(console, view), kPathCapacity);
    // Only an empty typed line gives an empty answer, since a program not found is asked for
    // again; the old editor then stays.
    if (answer.empty()) {
        return;
    }
    SetEditorCommand(state, answer);
}
