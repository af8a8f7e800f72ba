// The break key (SIGINT in stream mode, Ctrl-C in a terminal) and the end of standard
// input at every prompt of the program: each ends it with status 255 and writes nothing;
// the end of input says so on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_installation.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/tmux_session.h"

namespace {

// Held as std::string so that the expected texts below can be joined with +.
const std::string kTitle(kTitleTranscript);
const std::string kMenu(kMenuTranscript);
// Holds only while ZIP and ARJ are the extensions present. After a delete or an added extension
// the list differs, so those cases spell out their own ending. The leading newline is the blank
// line between the echoed answer and the list.
const std::string kArchiverMenu =
    "\nCurrent extensions are:\nZIP \nARJ \n\nAdd an extension\nChange an extension\n"
    "Delete an extension\nMain menu\n\nMake your choice ";
// The path in brackets is the current directory, so this text fits only until another directory is
// accepted. A declined, failed or too long answer leaves C:\KEL in place and brings the same
// prompt again.
const std::string kPathPrompt = "Give new path of KEL [C:\\KEL]\n";
// Adds RAR with its extract command, up to the file-list question.
const std::string kAddRar = "a\na\nrar\nunpack x filename topath\n";

// The demo installation in C:\KEL and its tools in C:\TOOLS, both on PATH; run from C:\WORK.
struct BreakInstallation {
    // The snapshot has to come last. A folder or tool written after it would look like something
    // the program wrote, and every prompt would fail.
    BreakInstallation() {
        WriteDemoInstallation(drive.Host("C:\\KEL"), DemoOptions{});
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
        options.path_variable = "C:\\KEL;C:\\TOOLS";
        before = ReadHostTree(drive, "C");
    }
    // No file is written or erased, and a folder that the data directory dialogue made is
    // gone again.
    void ExpectNothingWritten() const {
        // Call it only after WaitForExit: a folder made by the dialogue may still be there while
        // the program runs. The tree lists folders as well as files, so an empty C:\NEW left
        // behind is enough to fail.
        EXPECT_EQ(ReadHostTree(drive, "C"), before);
    }

    TempDrive drive;
    RunOptions options;
    HostTree before;
};

// The size check has to come first. For a text of 2 characters and an end of 3, the unsigned 2 - 3
// would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The transcript echoes the typed lines, so where a refused answer brings no new question, waiting
// ends with that answer. An empty typed means the prompt that the program starts with.
struct Prompt {
    std::string name;
    std::string typed;    // the answers that reach the prompt
    std::string waiting;  // what the transcript ends with while the program waits there
};

// Each question is reached by answering all those before it with an empty line, which keeps the
// value in brackets. The third prompt, for example, is typed as "c\n\n\n": the menu choice and two
// kept colours.
std::vector<Prompt> ColourPrompts() {
    const char* const texts[] = {
        "Enter the color of the normal text [30] :",
        "Enter the color of the selected text [112] :",
        "Enter the color of the commands on the second line [48] :",
        "Enter the color of the selected commands on the second line [15] :",
        "Enter the color of the bright text [31] :",
        "Enter the color of the window border [79] :",
        "Enter the color of the text in a window [47] :",
        "Enter the color of the selected text in a window [116] :",
    };
    std::vector<Prompt> prompts;
    std::string typed = "c\n";
    for (const char* text : texts) {
        prompts.push_back({std::string("colour: ") + text, typed, text});
        // Added after the push, so that the prompt just stored is still unanswered; the empty line
        // answers it on the way to the next one.
        typed += "\n";
    }
    // The blank after 12 makes the answer a refused one. The question is not shown again, so the
    // program waits on the line below the echo.
    prompts.push_back({"colour: after a refused answer", "c\n12 \n",
                       "Enter the color of the normal text [30] :12 \n"});
    return prompts;
}

// An empty answer to the file-list question takes its default, and so the same keys lead to
// different places: "a\nc\nzip\n\n\n" goes on to the file-list command, "a\nc\narj\n\n\n" to the
// add-file command. A new extension starts at [n] and needs a typed y for the file-list command.
// Changing the demo extensions or their defaults means reworking these answers.
std::vector<Prompt> ArchiverPrompts() {
    return {
        {"archiver: menu", "a\n", "Main menu\n\nMake your choice "},
        {"archiver: menu after a choice of nothing", "a\nx\n",
         "Make your choice x\n" + kArchiverMenu},
        {"archiver: extension to add", "a\na\n", "Give the extension you want to add\n"},
        {"archiver: extension to add after a refused one", "a\na\nabcd\n",
         "abcd\nnot a correct ext. Try again\n"},
        {"archiver: extract command of a new extension", "a\na\nrar\n",
         "Enter program +arguments for extracting files\n"},
        {"archiver: extract command after an empty answer", "a\na\nrar\n\n",
         "extracting files\n\nYou must type something !\n"},
        {"archiver: extract command after a program not found", "a\na\nrar\nnosuch x\n",
         "nosuch x\nProgram not found, try again\n"},
        {"archiver: file-list question of a new extension", kAddRar,
         "that you want to archive? (y/n) [n]\n"},
        {"archiver: file-list question after a refused answer", kAddRar + "x\n", "(y/n) [n]\nx\n"},
        {"archiver: add-file command", kAddRar + "n\n",
         "Enter program +arguments for adding files to the archive\n"},
        {"archiver: add-directory command", kAddRar + "n\npack a filename file\n",
         "name of that direcory and preferably recursive)\n"},
        {"archiver: add-directory command after an empty answer",
         kAddRar + "n\npack a filename file\n\n", "recursive)\n\nYou must type something !\n"},
        {"archiver: file-list command of a new extension", kAddRar + "y\n",
         "Enter program +arguments to process these files\n"},
        {"archiver: extension to change", "a\nc\n", "Give the extension you want to change\n"},
        {"archiver: extension to change after one not present", "a\nc\nxyz\n",
         "xyz\nnot present, try again\n"},
        {"archiver: extract command of a changed extension", "a\nc\nzip\n",
         "If you don't want to change a line just type <enter>\n\n"
         "In the following where you must type a program name it means:\n"
         "The full path and the extension are required, unless your\n"
         "program is in your PATH,\n"
         "for the name of the ZIP -file you must type: filename,\n"
         "for the name of the filelist type: C:\\MAINKEL.DAT\n"
         "for the name of the file or directory to add type: file and\n"
         "for the path to where the files must be extracted type: topath\n\n"
         "Enter program +arguments for extracting files\n"},
        {"archiver: file-list question of a changed extension", "a\nc\nzip\n\n",
         "that you want to archive? (y/n) [y]\n"},
        {"archiver: file-list command of a changed extension", "a\nc\nzip\n\n\n",
         "Enter program +arguments to process these files\n"},
        {"archiver: add-file command of a changed extension", "a\nc\narj\n\n\n",
         "Enter program +arguments for adding files to the archive\n"},
        {"archiver: add-directory command of a changed extension", "a\nc\narj\n\n\n\n",
         "name of that direcory and preferably recursive)\n"},
        {"archiver: extension to delete", "a\nd\n", "Give the extension you want to delete\n"},
        {"archiver: extension to delete after one not present", "a\nd\nrar\n",
         "rar\nnot present, try again\n"},
        {"archiver: menu after a delete", "a\nd\nzip\n",
         "zip\n\nCurrent extensions are:\nARJ \n\nAdd an extension\nChange an extension\n"
         "Delete an extension\nMain menu\n\nMake your choice "},
        {"main menu after an extension was added",
         kAddRar + "y\npack a filename @c:\\mainkel.dat\nm\n", "Make your choice m\n" + kMenu},
    };
}

// One empty line passes each question with its default, so the number of newlines after "d" tells
// which question is open. The refused answers 9 and yes bring no new question: the transcript ends
// with their echo.
std::vector<Prompt> DisplayOptionsPrompts() {
    return {
        {"display options: sort order", "d\n", "4: don't sort\n\nMake your choice [2] "},
        {"display options: sort order after a refused answer", "d\n9\n",
         "Make your choice [2] 9\n"},
        {"display options: columns", "d\n\n",
         "Do you want to start up in 2 or in 4 column display\nEnter 2 or 4 [4] "},
        {"display options: hidden files", "d\n\n\n",
         "hidden files displayed or not\nEnter y or n [y] "},
        {"display options: time or attributes", "d\n\n\n\n", "2 column display? enter t or a [a] "},
        {"display options: directory", "d\n\n\n\n\n",
         "the directory on start-up ?\nEnter y or n [y] "},
        {"display options: directory after a refused answer", "d\n\n\n\n\nyes\n",
         "start-up ?\nEnter y or n [y] yes\n"},
    };
}

std::vector<Prompt> EditorAndDirectoryPrompts() {
    // 3 + 70 = 73 characters, which is over the limit of 71 even before the closing backslash is
    // counted.
    const std::string too_long = "C:\\" + std::string(70, 'A');
    // The create question treats its answers in three ways: x is ignored and the program waits on
    // without asking again, n returns to the path prompt, and y makes the folder or, as for
    // C:\NO\SUCH, reports that it can't. After C:\NEW was made, the run must also take the folder
    // away again, or ExpectNothingWritten fails.
    return {
        {"editor: program command", "e\n", "Give the new editor:[C:\\TOOLS\\Q.COM ]\n"},
        {"editor: program command after a program not found", "e\nnosuch\n",
         "nosuch\nProgram not found, try again\n"},
        {"main menu after a new editor", "e\nq\n", "]\nq\n" + kMenu},
        {"data directory: path", "k\n", "Current dirctory of kel is: C:\\KEL\n" + kPathPrompt},
        {"data directory: create question", "k\nC:\\NEW\n",
         "C:\\NEW\nDirectory doesn't exist, create (y/n)\n"},
        {"data directory: create question after an ignored answer", "k\nC:\\NEW\nx\n",
         "create (y/n)\nx\n"},
        {"data directory: path after declining to create", "k\nC:\\NEW\nn\n",
         "create (y/n)\nn\n" + kPathPrompt},
        {"data directory: path after a directory that cannot be made", "k\nC:\\NO\\SUCH\ny\n",
         "y\nCan't create C:\\NO\\SUCH please try again\n" + kPathPrompt},
        {"data directory: path after an answer too long", "k\n" + too_long + "\n",
         too_long +
             "\nThe directory of KEL can have at most 71 characters, its last \\ included\n" +
             kPathPrompt},
        {"main menu after a directory was made", "k\nC:\\NEW\ny\n", "create (y/n)\ny\n" + kMenu},
        {"main menu after the directory was kept", "k\n\n", kPathPrompt + "\n" + kMenu},
    };
}

std::vector<Prompt> EveryPrompt() {
    // The last of these leaves the most behind to lose: eight new colours, five display options,
    // another editor and a directory just made, none of them saved. Ending there must still leave
    // drive C as it was.
    std::vector<Prompt> prompts = {
        {"main menu", "", kTitle + kMenu},
        {"main menu after a choice of nothing", "x\n", "Make your choice\nx\n" + kMenu},
        {"main menu after changes in every dialogue",
         "c\n1\n2\n3\n4\n5\n6\n7\n8\nd\n0\n2\nn\nt\nn\ne\nq\nk\nC:\\NEW\ny\n",
         "create (y/n)\ny\n" + kMenu},
    };
    // A prompt list made elsewhere is tried by both tests only once it is named here.
    for (const auto& part : {ColourPrompts(), ArchiverPrompts(), DisplayOptionsPrompts(),
                             EditorAndDirectoryPrompts()}) {
        prompts.insert(prompts.end(), part.begin(), part.end());
    }
    return prompts;
}

// Each prompt gets its own drive and its own run, so neither files nor settings carry over from
// one prompt to the next.
TEST(BreakRun, TheBreakKeyAtEveryPromptEndsWith255AndWritesNothing) {
    SKIP_FOR_WINDOWS_PROGRAM(
        "wine gives a program on pipes no console, so SIGINT is no Ctrl-C to it");
    for (const Prompt& prompt : EveryPrompt()) {
        SCOPED_TRACE(prompt.name);
        BreakInstallation installation;
        KelconfSession session(installation.drive, "C:\\WORK", installation.options);
        session.Type(prompt.typed);
        // The break must not come before the prompt, or it would test another place in the
        // program. A prompt that is never reached is reported and skipped with continue; an ASSERT
        // would end the test and leave the remaining prompts untried.
        if (!session.WaitFor(prompt.waiting)) {
            ADD_FAILURE() << "never reached the prompt:\n" << session.transcript();
            continue;
        }
        // Nothing after the prompt: the program waits there for the next line.
        const std::string at_prompt = session.transcript();
        EXPECT_TRUE(EndsWith(at_prompt, prompt.waiting)) << at_prompt;

        session.SendBreak();

        EXPECT_EQ(session.WaitForExit(), 255) << session.errors();
        // at_prompt is a copy taken before the break, so the exact comparison shows that the break
        // added its echo and nothing else: no new menu, no further question.
        EXPECT_EQ(session.transcript(), at_prompt + "^C\n");
        EXPECT_EQ(session.errors(), "");  // the "^C" says it all
        installation.ExpectNothingWritten();
    }
}

// Unlike the break, the end of input needs no waiting for the prompt. It stands behind the typed
// lines, so the program reads all of them first and meets the end exactly at the prompt under
// test.
TEST(BreakRun, TheEndOfInputAtEveryPromptEndsWith255AndWritesNothing) {
    for (const Prompt& prompt : EveryPrompt()) {
        SCOPED_TRACE(prompt.name);
        BreakInstallation installation;
        KelconfSession session(installation.drive, "C:\\WORK", installation.options);
        session.Type(prompt.typed);

        session.CloseInput();

        EXPECT_EQ(session.WaitForExit(), 255) << session.errors();
        // The transcript must stop at the prompt itself, with no "^C" after it; the only message
        // is the one on standard error.
        EXPECT_TRUE(EndsWith(session.transcript(), prompt.waiting)) << session.transcript();
        EXPECT_EQ(session.errors(), "kelconf: end of input\n");
        installation.ExpectNothingWritten();
    }
}

// More output than the pipe holds, so that the program is still writing when the break
// comes: it stops at the next output, where the transcript shows "^C" after whatever
// the menus had shown by then.
TEST(BreakRun, ABreakDuringOutputStopsTheOutputThere) {
    BreakInstallation installation;
    // The 2000 choices are just 4000 bytes of input, but each is answered with a whole menu, so
    // 2001 menus would come out in all.
    const int refused_choices = 2000;
    std::string typed;
    // What the run would show without a break. It is built along with the input so that the part
    // really shown can be compared with its beginning.
    std::string whole_transcript = kTitle + kMenu;
    for (int i = 0; i < refused_choices; ++i) {
        typed += "x\n";
        whole_transcript += "x\n" + kMenu;
    }
    KelconfSession session(installation.drive, "C:\\WORK", installation.options);
    session.Type(typed);
    // The first menu shows that the program is up and writing. A break sent before that could
    // arrive during its start instead of during output.
    ASSERT_TRUE(session.WaitFor(kMenu)) << session.transcript();

    session.SendBreak();

    EXPECT_EQ(session.WaitForExit(), 255) << session.errors();
    const std::string& transcript = session.transcript();
    const std::string break_echo = "^C\n";
    // Has to be an ASSERT, since the lengths below rely on it: with a transcript shorter than the
    // echo the subtraction would wrap.
    ASSERT_TRUE(EndsWith(transcript, break_echo)) << transcript;
    const std::string shown = transcript.substr(0, transcript.size() - break_echo.size());
    // Being shorter proves that the break cut the output off; being equal to the beginning of the
    // whole proves that nothing was lost or mixed up before that. The comparison goes by
    // characters, so the output may stop in the middle of a menu or a line.
    EXPECT_LT(shown.size(), whole_transcript.size());
    EXPECT_EQ(whole_transcript.substr(0, shown.size()), shown);
    installation.ExpectNothingWritten();
}

// The same break in a real terminal, where it comes as a key. Each step waits for its prompt
// before sending the next keys, so that no key arrives while the program is still drawing.
TEST(BreakRun, CtrlCAtTheCreateQuestionInATerminalEndsWith255AndWritesNothing) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const HostTree before = ReadHostTree(drive, "C");
    TmuxSession session(FullScreenProgramCommand(drive));
    session.WaitFor("Make your choice");
    session.Keys("k Enter");
    session.WaitFor("Give new path of KEL [C:\\KEL]");
    session.Keys(ShellQuoted("C:\\NEW") + " Enter");
    session.WaitFor("Directory doesn't exist, create (y/n)");

    // At this question C:\NEW is named but not yet made. A break taken for a yes would show up as
    // a new folder in the tree compared below.
    session.Keys("C-c");

    // The full screen is gone once the terminal is restored; the "^C" stays after it.
    const std::string screen = session.WaitFor("EXIT=255");
    EXPECT_NE(screen.find("^C\nEXIT=255"), std::string::npos) << screen;
    EXPECT_EQ(ReadHostTree(drive, "C"), before);
}

}  // namespace
