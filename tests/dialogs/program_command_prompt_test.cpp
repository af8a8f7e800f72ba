/*
 * Checks how ReadProgramCommand turns a typed line into a full upper-case program path, a blank
 * and the arguments. The line is split at its first blank, and the name is looked for as typed,
 * then with .COM, then with .EXE. Each form is tried in the current directory and then along PATH
 * before the next form gets its turn. A name that is not found brings a refusal and another line
 * is read, until a program is found or an empty line gives an empty command. Tests lay out files
 * on a temporary drive, type lines and compare the command and the transcript.
 */
#include "dialogs/program_command_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_text.h"
#include "support/temp_drive.h"
#include "support/typed_console.h"

namespace {

// One call's result: the command returned, and all the console showed, typed lines included.
struct PromptRun {
    std::string command;
    std::string transcript;
};

// C:\WORK is the current directory; PATH names C:\TOOLS and then C:\BIN.
class ProgramCommandPrompt : public ::testing::Test {
  protected:
    void SetUp() override {
        drive.MakeFolder("C:\\WORK");
        drive.MakeFolder("C:\\TOOLS");
        drive.MakeFolder("C:\\BIN");
        // A fatal failure here keeps the test body from running, so no test searches from the
        // wrong current directory.
        ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);
        drive.view().path_variable = "C:\\TOOLS;C:\\BIN";
    }

    // The search goes by name and place, so one dummy content does for all files.
    void AddFiles(const std::vector<std::string>& dos_paths) {
        for (const std::string& path : dos_paths) {
            drive.WriteFile(path, "program");
        }
    }

    // Each call gets a new console, so its transcript holds that call alone, while the drive keeps
    // its files between calls. The typed text must hold enough lines to end the prompt: a found
    // program or an empty line.
    PromptRun Read(const std::string& typed) {
        TypedConsole typed_console(typed);
        PromptRun run;
        run.command = ReadProgramCommand(typed_console.console, drive.view());
        run.transcript = typed_console.Transcript();
        return run;
    }

    TempDrive drive{'C'};
};

TEST_F(ProgramCommandPrompt, KeepsTheArgumentsAsTypedAfterTheFirstBlank) {
    AddFiles({"C:\\TOOLS\\UNPACK.EXE"});
    struct Case {
        const char* typed;
        const char* command;
    };
    const Case cases[] = {
        {"unpack -x", "C:\\TOOLS\\UNPACK.EXE -x"},
        {"unpack", "C:\\TOOLS\\UNPACK.EXE "},  // the blank stays without arguments
        {"unpack ", "C:\\TOOLS\\UNPACK.EXE "},
        {"unpack  -x", "C:\\TOOLS\\UNPACK.EXE  -x"},  // the second blank is an argument's
        {"Unpack -X Data", "C:\\TOOLS\\UNPACK.EXE -X Data"},
        {"uNpAcK.eXe a  b ", "C:\\TOOLS\\UNPACK.EXE a  b "},
        {"..\\tools\\unpack.exe", "C:\\TOOLS\\UNPACK.EXE "},
        {"c:\\tools\\unpack", "C:\\TOOLS\\UNPACK.EXE "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PromptRun run = Read(std::string(c.typed) + "\n");
        EXPECT_EQ(run.command, c.command);
        // The transcript is the typed line alone: a program found at once brings no message, and
        // the question itself is not printed here.
        EXPECT_EQ(run.transcript, std::string(c.typed) + "\n");
    }
}

TEST_F(ProgramCommandPrompt, TriesEachFormOfTheNameOverTheWholeListBeforeTheNext) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* command;
    };
    // In the first case the order of forms decides: UNPACK as typed is found in C:\BIN, the last
    // place searched, before .EXE is tried at all, although UNPACK.EXE lies in the current
    // directory.
    const Case cases[] = {
        {"exe in the current directory, the name itself last on PATH",
         {"C:\\WORK\\UNPACK.EXE", "C:\\BIN\\UNPACK"},
         "C:\\BIN\\UNPACK "},
        {"com last on PATH beats exe in the current directory",
         {"C:\\WORK\\UNPACK.EXE", "C:\\BIN\\UNPACK.COM"},
         "C:\\BIN\\UNPACK.COM "},
        {"current directory first within one form",
         {"C:\\WORK\\UNPACK.COM", "C:\\TOOLS\\UNPACK.COM", "C:\\TOOLS\\UNPACK.EXE"},
         "C:\\WORK\\UNPACK.COM "},
        {"PATH in its order within one form",
         {"C:\\TOOLS\\UNPACK.EXE", "C:\\BIN\\UNPACK.EXE"},
         "C:\\TOOLS\\UNPACK.EXE "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own drive, because files left by an earlier case would win the
        // search in a later one.
        TempDrive fresh('C');
        for (const char* folder : {"C:\\WORK", "C:\\TOOLS", "C:\\BIN"}) {
            fresh.MakeFolder(folder);
        }
        ASSERT_EQ(ChangeDirectory(fresh.view(), "C:\\WORK"), 0);
        fresh.view().path_variable = "C:\\TOOLS;C:\\BIN";
        for (const std::string& file : c.files) {
            fresh.WriteFile(file, "program");
        }
        TypedConsole typed("unpack\n");
        EXPECT_EQ(ReadProgramCommand(typed.console, fresh.view()), c.command);
    }
}

TEST_F(ProgramCommandPrompt, AFolderIsNeverTheProgram) {
    // The two folders match the first two forms in the first place searched. Both must be passed
    // over for the search to get as far as UNPACK.EXE at the end of PATH.
    drive.MakeFolder("C:\\WORK\\UNPACK");
    drive.MakeFolder("C:\\WORK\\UNPACK.COM");
    AddFiles({"C:\\BIN\\UNPACK.EXE"});
    EXPECT_EQ(Read("unpack\n").command, "C:\\BIN\\UNPACK.EXE ");
}

TEST_F(ProgramCommandPrompt, RefusesUntilAProgramIsFoundWithoutRepeatingTheQuestion) {
    AddFiles({"C:\\TOOLS\\Q.COM"});
    // Only the word before the first blank is the name, so the first line looks for a program
    // called nothing with the argument here.
    const PromptRun run = Read("nothing here\nq -r\n");
    EXPECT_EQ(run.command, "C:\\TOOLS\\Q.COM -r");
    EXPECT_EQ(run.transcript, R"(nothing here
Program not found, try again
q -r
)");
}

TEST_F(ProgramCommandPrompt, AnEmptyLineEndsThePromptAlsoAfterFailures) {
    EXPECT_EQ(Read("\n").command, "");
    EXPECT_EQ(Read("\n").transcript, "\n");

    // The last, empty line ends the prompt. The two refusals before it leave no trace in the
    // returned command.
    const PromptRun run = Read("missing\nmissing too\n\n");
    EXPECT_EQ(run.command, "");
    EXPECT_EQ(run.transcript, R"(missing
Program not found, try again
missing too
Program not found, try again

)");
}

TEST_F(ProgramCommandPrompt, WithoutPathOnlyTheNameAndTheCurrentDirectoryAreSearched) {
    drive.view().path_variable.clear();
    // UNPACK.EXE exists but lies outside the current directory, so the bare name fails once PATH
    // is empty. PACK.EXE is found where the prompt stands.
    AddFiles({"C:\\TOOLS\\UNPACK.EXE", "C:\\WORK\\PACK.EXE"});
    const PromptRun run = Read("unpack\npack -a\n");
    EXPECT_EQ(run.command, "C:\\WORK\\PACK.EXE -a");
    EXPECT_EQ(run.transcript, "unpack\nProgram not found, try again\npack -a\n");
    // A name that carries its own directory needs no PATH: from C:\WORK it leads up and into
    // C:\TOOLS.
    EXPECT_EQ(Read("..\\tools\\unpack\n").command, "C:\\TOOLS\\UNPACK.EXE ");
}

TEST_F(ProgramCommandPrompt, ALineThatBeginsWithABlankNamesNoProgram) {
    // Files that an empty name with an ending would otherwise find.
    AddFiles({"C:\\WORK\\.COM", "C:\\WORK\\.EXE", "C:\\TOOLS\\UNPACK.EXE"});
    // Splitting at the first blank leaves an empty name. UNPACK.EXE is on PATH, so the refusal
    // also shows that the leading blank is not skipped.
    const PromptRun run = Read(" unpack\n\n");
    EXPECT_EQ(run.command, "");
    EXPECT_EQ(run.transcript, " unpack\nProgram not found, try again\n\n");
}

TEST_F(ProgramCommandPrompt, ANameLongerThanAPathCanHoldNamesNoFile) {
    std::string folders;
    // 35 times two characters gives 70. With 3 before and 6 behind, the first name has 79; with 2
    // before and 9 behind, the second has 81.
    for (int i = 0; i < 35; ++i) {
        folders += "X\\";
    }
    const std::string typed = "c:\\" + folders + "qq.com";        // 79 characters: found
    const std::string too_long = "x\\" + folders + "xx\\qq.com";  // 81 characters: names no file
    // Both files really exist, so the refusal of the longer name comes from its length and not
    // from a missing file.
    AddFiles({"C:\\" + folders + "QQ.COM", "C:\\WORK\\X\\" + folders + "XX\\QQ.COM"});
    ASSERT_EQ(typed.size(), 79u);
    ASSERT_EQ(too_long.size(), 81u);

    const PromptRun refused = Read(too_long + "\n\n");
    EXPECT_EQ(refused.command, "");
    EXPECT_EQ(refused.transcript, too_long + "\nProgram not found, try again\n\n");
    EXPECT_EQ(Read(typed + "\n").command, UpperCaseAscii(typed) + " ");
}

TEST_F(ProgramCommandPrompt, FindsTheProgramAtTheDriveAndDirectoryTypedInIt) {
    drive.AddDrive('D');
    // D: is neither the current drive nor on PATH, so only the drive and directory in the typed
    // name can lead to this file.
    drive.WriteFile("D:\\EDIT\\VI.EXE", "program");
    EXPECT_EQ(Read("d:\\edit\\vi notes.txt\n").command, "D:\\EDIT\\VI.EXE notes.txt");
}

}  // namespace

// A working folder nested deeper than DOS holds: Q.COM there has a full path of more
// than 79 characters, so it is passed over, and the search goes on along PATH.
TEST(ProgramCommandPromptDeep, PassesOverAFileWhosePathDosCannotHold) {
    TempDrive drive{'C'};
    // Two characters for the drive and eight times nine for the folders make 74. \Q.COM adds six,
    // which gives 80, one more than fits.
    const std::string deep =
        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH";
    drive.MakeFolder(deep);
    drive.WriteFile(deep + "\\Q.COM", "program");
    drive.view().path_variable = "C:\\TOOLS";
    ASSERT_EQ(ChangeDirectory(drive.view(), deep), 0);

    // Nothing lies in C:\TOOLS yet, so the only Q.COM is the one with the long path, and the
    // prompt must refuse.
    TypedConsole alone("q\n\n");
    EXPECT_EQ(ReadProgramCommand(alone.console, drive.view()), "");
    EXPECT_EQ(alone.Transcript(), "q\nProgram not found, try again\n\n");

    // The same name now succeeds through PATH: the file that is too deep is skipped without ending
    // the search.
    drive.WriteFile("C:\\TOOLS\\Q.COM", "program");
    TypedConsole along_path("q -x\n");
    EXPECT_EQ(ReadProgramCommand(along_path.console, drive.view()), "C:\\TOOLS\\Q.COM -x");
}
