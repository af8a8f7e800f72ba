/*
 * Draws the main menu and passes each choice to its dialogue, all of them working on the one
 * InstallationState that the caller owns. Saving is left to the caller, which learns from the
 * returned MenuExit how the loop ended. ShowTitle has to run first, because it sets the window
 * that every redraw of the menu clears.
 */
#include "app/main_menu.h"

#include "dialogs/archiver_table_dialogue.h"
#include "dialogs/colour_dialogue.h"
#include "dialogs/data_directory_dialogue.h"
#include "dialogs/display_options_dialogue.h"
#include "dialogs/editor_program_dialogue.h"
#include "platform/dos/dos_text.h"

namespace {

// The first letters are the keys tested in RunMainMenu, so a new or renamed item needs its case
// there.
constexpr const char* kMenuItems[] = {
    "Colors", "Archiving programs", "Display options", "Editor", "Kel directory", "Save and quit",
    "Quit",
};

void ShowMenu(Console& console, const std::string& notice) {
    ClearWindow(console);
    WriteLine(console);
    for (const char* item : kMenuItems) {
        WriteLine(console, item);
    }
    WriteLine(console);
    if (!notice.empty()) {
        WriteLine(console, notice);
    }
    WriteLine(console, "Make your choice");
}

}  // namespace

void ShowTitle(Console& console) {
    ClearWindow(console);
    WriteLine(console);
    WriteLine(console, "KEL Orvane Configuration");
    // Set after the title is written, so that later clearings start at row 4 and spare it.
    SetWindow(console, 1, 4, kScreenColumns, kScreenRows);
}

MenuExit RunMainMenu(Console& console, DosView& view, InstallationState& state,
                     const std::string& notice) {
    std::string pending_notice = notice;
    for (;;) {
        ShowMenu(console, pending_notice);
        // Emptied once shown, so that the menu redrawn after a dialogue no longer carries it.
        pending_notice.clear();
        switch (UpperCaseLetter(static_cast<char>(ReadChoiceChar(console)))) {
            case 'C':
                ColourDialogue(console, state);
                break;
            case 'A':
                ArchiverTableDialogue(console, view, state);
                break;
            case 'D':
                DisplayOptionsDialogue(console, state);
                break;
            case 'E':
                EditorProgramDialogue(console, view, state);
                break;
            case 'K':
                DataDirectoryDialogue(console, view, state);
                break;
            case 'S':
                return MenuExit::kSaveAndQuit;
            case 'Q':
                return MenuExit::kQuit;
            default:
                // An unknown key only draws the menu again.
                break;
        }
    }
}
