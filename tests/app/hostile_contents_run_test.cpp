// Installation files whose slots hold terminal control sequences: the program shows
// every such byte as its code page 437 glyph, in the transcript, on the screen model
// and on a real terminal, and never hands it to the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "platform/cp437.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"
#include "support/tmux_session.h"

namespace {

// Sequences that clear the screen, set the title, switch to the alternate screen and
// hide the cursor, the 8-bit CSI, and further C0 and C1 bytes.
const std::string kHostileEditor =
    "C:\\TOOLS\\Q.COM \x1B[2J\x1B]0;HOSTILE\x07\x9B\x1B[?1049h\x1B[?25l\x01\t\x0C\x0E\x0F\x1A\x7F"
    "\x85\x90\x9D\xFF";
const std::string kHostileEditorShown =
    "C:\\TOOLS\\Q.COM ←[2J←]0;HOSTILE¢←[?1049h←[?25l☺○♀♫☼→⌂àÉ¥\u00A0";

// A title, the alternate screen, a clear through the 8-bit CSI and a shift out.
const std::string kHostileTemplate =
    "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E \x1B]2;HOSTILE\x07\x1B[?1049h\x9B"
    "2J\x0E";
const std::string kHostileTemplateShown =
    "C:\\TOOLS\\UNPACK.EXE x filename topath ←]2;HOSTILE←[?1049h¢2J♫";

// Three bytes each: a full reset and a shift out, and a CSI that clears the screen.
const std::vector<std::string> kHostileExtensions = {"ZIP",
                                                     "\x1B"
                                                     "c\x0E",
                                                     "\x9B"
                                                     "2J"};
const std::vector<std::string> kHostileExtensionsShown = {"ZIP ", "←c♫ ", "¢2J "};

// The directory of the launcher's path slot, which the message about a missing
// MAIN.KEL names.
const std::string kHostileLauncherDirectory = "C:\\\x1B[2J\x1B]0;HOSTILE\x07\x9B\\";
const std::string kHostileLauncherDirectoryShown = "C:\\←[2J←]0;HOSTILE¢";
const std::string kMustBeIn = "must be in the current directory or in ";

// Three entries of the demo commands, the extract command of the first one hostile.
std::vector<std::string> HostileCommandLines() {
    return {kHostileTemplate,
            "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT",
            "",
            "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E",
            "C:\\TOOLS\\PACK.EXE a \x9D \x9F",
            "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F",
            "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E",
            "C:\\TOOLS\\PACK.EXE a \x9D \x9F",
            "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F"};
}

DemoOptions HostileOptions() {
    DemoOptions options;
    options.editor = kHostileEditor;
    options.extensions = kHostileExtensions;
    options.command_lines = HostileCommandLines();
    return options;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Describes the first character of the UTF-8 text that a terminal would take as a
// control (C0 other than LF, DEL, C1) or that is no UTF-8 at all; empty when none.
std::string FirstControlIn(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool c0_control = (byte < 0x20 && byte != '\n') || byte == 0x7F;
        const bool c1_control =
            byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (c0_control || c1_control) {
            return "control at byte " + std::to_string(at);
        }
    }
    std::string glyphs = text;
    std::erase(glyphs, '\n');
    if (Cp437ToUtf8(Utf8ToCp437(glyphs)) != glyphs) {
        return "text that is not code page 437 glyphs in UTF-8";
    }
    return {};
}

struct HostileCase {
    const char* name;
    DemoOptions options;
    const char* working_directory;
    std::string typed;  // the input ends at the prompt after the shown slot
    int exit_status;
    std::string transcript_part;
    std::vector<std::string> screen_rows;  // consecutive rows of the screen at the end
};

std::vector<HostileCase> HostileCases() {
    DemoOptions console_controls;
    console_controls.editor = "ONE\rTWO\nX\bY\aZ";
    DemoOptions launcher_slot;
    launcher_slot.data_directory = kHostileLauncherDirectory;
    return {
        {"editor slot",
         HostileOptions(),
         "C:\\KEL",
         "e\n",
         255,
         "Current editor is: " + kHostileEditorShown + "\nGive the new editor:[" +
             kHostileEditorShown + "]\n",
         {"Current editor is: " + kHostileEditorShown,
          "Give the new editor:[" + kHostileEditorShown + "]"}},
        {"command template",
         HostileOptions(),
         "C:\\KEL",
         "a\nc\nzip\n",
         255,
         "\nEXTRACT: " + kHostileTemplateShown + "\nFILELIST POSSIBLE\n",
         {"EXTRACT: " + kHostileTemplateShown, "FILELIST POSSIBLE"}},
        {"extension slots",
         HostileOptions(),
         "C:\\KEL",
         "a\n",
         255,
         "Current extensions are:\n" + Joined(kHostileExtensionsShown) + "\n",
         {"Current extensions are:", "ZIP", "←c♫", "¢2J"}},
        // The four controls of the console itself act as they do in any text.
        {"console controls in the editor slot",
         console_controls,
         "C:\\KEL",
         "e\n",
         255,
         "Current editor is: ONETWO\nXYZ\nGive the new editor:[ONETWO\nXYZ]\n",
         {"TWOrent editor is: ONE", "   YZ", "TWOe the new editor:[ONE", "   YZ]"}},
        {"launcher path slot in the not-found message",
         launcher_slot,
         "C:\\WORK",
         "",
         0,
         "MAIN.KEL not found,\n" + kMustBeIn + kHostileLauncherDirectoryShown + "\n",
         {"MAIN.KEL not found,", kMustBeIn + kHostileLauncherDirectoryShown}},
    };
}

TEST(HostileContentsRun, SlotBytesShowAsGlyphsInTheTranscriptAndOnTheScreen) {
    for (const HostileCase& row : HostileCases()) {
        SCOPED_TRACE(row.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL", row.options);
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
        const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
        const std::filesystem::path dump_file = drive.Root('C') / "screen.dump";
        RunOptions options;
        options.path_variable = "C:\\KEL;C:\\TOOLS";
        options.extra_arguments = {"--screen-dump", dump_file.string()};

        const RunResult run = RunKelconf(drive, row.working_directory, row.typed, options);

        EXPECT_EQ(run.exit_status, row.exit_status);
        EXPECT_NE(run.transcript.find(row.transcript_part), std::string::npos) << run.transcript;
        EXPECT_EQ(FirstControlIn(run.transcript), "") << run.transcript;
        const std::string screen = Joined(ReadScreenDump(dump_file).text);
        EXPECT_NE(screen.find(Joined(row.screen_rows)), std::string::npos) << screen;
        EXPECT_EQ(FirstControlIn(screen), "") << screen;
        EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    }
}

// What a run on a real terminal showed, and the terminal's state as tmux keeps it.
struct TerminalRun {
    std::string editor_screen;
    std::string extensions_screen;
    std::string template_screen;
    std::string end_screen;
    std::string state_during;  // with the template on the screen
    std::string state_after;
};

// The texts of one installation as the screen shows them, waited for in turn.
struct ShownTexts {
    std::string editor;
    std::string last_extension;
    std::string extract_command;
};

// The pane's title and the modes that control sequences switch.
std::string TerminalState(TmuxSession& session) {
    return session.Tmux(
        "display -p -t main '#{pane_title}|alternate #{alternate_on}|cursor #{cursor_flag}|"
        "insert #{insert_flag}|keypad #{keypad_cursor_flag} #{keypad_flag}|origin "
        "#{origin_flag}|wrap #{wrap_flag}|mouse #{mouse_any_flag}'");
}

// First a launcher alone, whose MAIN.KEL is missing, then the whole installation: its
// editor dialogue, its extensions and its first extract command, and Quit.
TerminalRun RunOnTerminal(const DemoOptions& installation, const DemoOptions& lone_launcher,
                          const ShownTexts& shown) {
    TempDrive launcher_drive('C');
    launcher_drive.MakeFolder("C:\\KEL");
    launcher_drive.WriteFile("C:\\KEL\\KEL.COM", MakeDemoLauncher(lone_launcher));
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL", installation);
    TmuxSession session("echo BEFORE-RUN; " + FullScreenProgramCommand(launcher_drive) + "; " +
                        FullScreenProgramCommand(drive));
    TerminalRun run;

    session.WaitFor("Make your choice");
    session.Keys("e Enter");
    run.editor_screen = session.WaitFor("Give the new editor:[" + shown.editor + "]");
    session.Keys("Enter a Enter");
    run.extensions_screen = session.WaitFor(shown.last_extension + "\n\nAdd an extension");
    session.Keys("c Enter zip Enter");
    session.WaitFor("Enter program +arguments for extracting files");
    run.template_screen = session.WaitFor("EXTRACT: " + shown.extract_command + "\n");
    run.state_during = TerminalState(session);
    session.Keys("Enter Enter Enter m Enter q Enter");
    run.end_screen = session.WaitFor("EXIT=0");
    run.state_after = TerminalState(session);
    return run;
}

std::string ScreenRows(const std::string& screen) {
    std::string rows;
    for (int row = 1; row <= 25; ++row) {
        rows += ScreenLine(screen, row) + "\n";
    }
    return rows;
}

bool ShowsRows(const std::string& screen, const std::vector<std::string>& rows) {
    return ScreenRows(screen).find(Joined(rows)) != std::string::npos;
}

TEST(HostileContentsRun, ATerminalShowsTheGlyphsAndKeepsItsState) {
    SKIP_FOR_WINDOWS_PROGRAM("checks the state of a POSIX terminal");
    DemoOptions plain_launcher;
    plain_launcher.data_directory = "C:\\ELSEWHERE\\";
    const TerminalRun plain =
        RunOnTerminal(DemoOptions{}, plain_launcher,
                      {"C:\\TOOLS\\Q.COM ", "ARJ", "C:\\TOOLS\\UNPACK.EXE x filename topath"});
    DemoOptions hostile_launcher;
    hostile_launcher.data_directory = kHostileLauncherDirectory;
    const TerminalRun hostile = RunOnTerminal(HostileOptions(), hostile_launcher,
                                              {kHostileEditorShown, "¢2J", kHostileTemplateShown});

    EXPECT_TRUE(
        ShowsRows(hostile.editor_screen, {"Current editor is: " + kHostileEditorShown,
                                          "Give the new editor:[" + kHostileEditorShown + "]"}))
        << hostile.editor_screen;
    EXPECT_TRUE(ShowsRows(hostile.extensions_screen,
                          {"Current extensions are:", "ZIP", "←c♫", "¢2J", "", "Add an extension"}))
        << hostile.extensions_screen;
    // An erase sent raw would have blanked the title, which is drawn only once.
    EXPECT_EQ(ScreenLine(hostile.template_screen, 2), "KEL Orvane Configuration");
    EXPECT_TRUE(ShowsRows(hostile.template_screen,
                          {"EXTRACT: " + kHostileTemplateShown, "FILELIST POSSIBLE"}))
        << hostile.template_screen;
    // The message about the missing MAIN.KEL is printed on the terminal itself.
    EXPECT_TRUE(
        ShowsRows(hostile.end_screen, {"BEFORE-RUN", "MAIN.KEL not found,",
                                       kMustBeIn + kHostileLauncherDirectoryShown, "EXIT=0"}))
        << hostile.end_screen;
    EXPECT_EQ(hostile.state_during.find("HOSTILE"), std::string::npos);
    EXPECT_EQ(hostile.state_during, plain.state_during);
    EXPECT_EQ(hostile.state_after, plain.state_after);
}

}  // namespace
