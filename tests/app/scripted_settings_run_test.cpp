/*
 * Runs kelconf with --get, --set, --unset and --dry-run and checks its exit status, its output and
 * the files afterwards. An Installation sets up the drives, starts the run and reads the tree of
 * both drives for comparison. Where a dialogue can make the same change, a second Installation is
 * driven by typed answers and its files serve as the expected result. Runs that must not write are
 * checked by comparing the trees from before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "demo_installation.h"
#include "install/launcher_image.h"
#include "install/main_image.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// The offset of the slot within the whole of MAIN.KEL: the block's start in the demo file plus the
// slot's place in the block. TextAt needs it, since it is handed the complete file.
constexpr std::size_t kEditorSlot = kDemoSettingsBlock + kEditorSlotOffset;

// The demo installation in C:\KEL with its tools in C:\TOOLS, both on the PATH, and the
// program started in C:\WORK.
struct Installation {
    // D: is added for the move to another drive. C:\WORK stays empty, so kelconf started there
    // cannot take the installation from its current directory.
    explicit Installation(const DemoOptions& demo = {}) {
        drive.AddDrive('D');
        WriteInstallation(drive, "C:\\KEL", demo);
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\WORK");
    }
    RunResult Run(std::vector<std::string> arguments, std::string_view typed = "",
                  std::vector<std::string> environment = {}) const {
        return RunKelconf(drive, "C:\\WORK", typed,
                          {.path_variable = "C:\\TOOLS;C:\\KEL",
                           .extra_arguments = std::move(arguments),
                           .environment = std::move(environment)});
    }
    HostTree Tree() const {
        return ReadHostTree(drive, "CD");
    }
    std::string Host(std::string_view dos_path) const {
        return ProgramHostPath(drive.Host(dos_path));
    }
    // The note of a save in C:\KEL.
    std::string SavedNote() const {
        return "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ (" + Host("C:\\KEL") +
               ")\n";
    }

    TempDrive drive{'C'};
};

TEST(ScriptedSettingsRun, GetPrintsOneValueAsTheReportShowsIt) {
    Installation installation;
    const HostTree before = installation.Tree();
    // The value 37 is the byte behind the display options listed after it: 32 + 4 + 1. Tests
    // further down show that clearing bit 0 gives two columns and adding 64 gives up the preserved
    // directory, so 37 goes with four columns and a preserved one.
    const struct {
        const char* key;
        const char* line;
    } cases[] = {
        {"editor", "C:\\TOOLS\\Q.COM \n"},
        {"kel_directory", "C:\\KEL\\\n"},
        {"colours.normal_text", "30\n"},
        {"colours.window_border", "79\n"},
        {"display_options.value", "37\n"},
        {"display_options.columns", "4\n"},
        {"display_options.sort", "size\n"},
        {"display_options.time", "false\n"},
        {"display_options.hidden", "true\n"},
        {"display_options.preserve_directory", "true\n"},
        {"archivers.zip.extract", "C:\\TOOLS\\UNPACK.EXE x filename topath\n"},
        {"archivers.ZIP.second", "C:\\TOOLS\\PACK.EXE a filename @C:\\MAINKEL.DAT\n"},
        {"archivers.zip.third", "\n"},  // file-list mode
        {"archivers.arj.third", "C:\\TOOLS\\PACK.EXE a -r filename file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const RunResult run = installation.Run({"--get", c.key});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.transcript, c.line);
        EXPECT_EQ(run.errors, "");
    }

    // A missing extension gives status 1 and no output line, unlike the empty third command of ZIP
    // above, which is printed as an empty line with status 0.
    const RunResult missing = installation.Run({"--get", "archivers.rar.extract"});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.transcript, "");
    EXPECT_EQ(missing.errors, "kelconf: archivers.RAR: no such extension\n");
    EXPECT_EQ(installation.Tree(), before);
}

// The same changes made through the dialogues and from the command line give the same files.
TEST(ScriptedSettingsRun, SetStoresEachValueAsTheDialogueWould) {
    Installation dialogue;
    // An empty answer keeps the value in force, so $1f goes to the first colour and -1 to the
    // sixth. The sort order is answered by its number, 0 for name, where the scripted run uses the
    // word.
    const RunResult answered =
        dialogue.Run({},
                     "c\n$1f\n\n\n\n\n-1\n\n\n"  // the normal text and the window border
                     "d\n0\n2\n\nt\nn\n"         // by name, two columns, time, not preserved
                     "e\nq -x\n"                 // the editor
                     "a\na\nrar\nunpack e filename topath\nn\npack a filename file\npack -r file\n"
                     "c\nzip\n\ny\npack m filename @list\nm\n"  // a new entry; ZIP's file list
                     "s\n");
    ASSERT_EQ(answered.exit_status, 0) << answered.errors;

    Installation scripted;
    // Both spellings of the option occur, with the pair as an argument of its own and joined by an
    // equals sign. rar, RAR and Rar name one entry, which the first of them creates and the other
    // two complete; ZIP gets only a new second command and stays in file-list mode.
    const RunResult run = scripted.Run({
        "--set",
        "colours.normal_text=$1f",
        "--set=colours.window_border=-1",
        "--set",
        "display_options.sort=name",
        "--set",
        "display_options.columns=2",
        "--set",
        "display_options.time=true",
        "--set",
        "display_options.preserve_directory=no",
        "--set",
        "editor=q -x",
        "--set",
        "archivers.rar.extract=unpack e filename topath",
        "--set",
        "archivers.RAR.second=pack a filename file",
        "--set",
        "archivers.Rar.third=pack -r file",
        "--set",
        "archivers.zip.second=pack m filename @list",
    });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, "");
    EXPECT_EQ(run.errors, scripted.SavedNote());
    // The folders are compared byte for byte, so a value stored in another form than the
    // dialogue's would show even if it read the same.
    EXPECT_EQ(ReadFolderBytes(scripted.drive, "C:\\KEL"),
              ReadFolderBytes(dialogue.drive, "C:\\KEL"));
}

TEST(ScriptedSettingsRun, UnsetDeletesAnEntryAndTheWholeByteKeepsBitSeven) {
    Installation installation;
    const std::vector<std::uint8_t> main_image = installation.drive.ReadFile("C:\\KEL\\MAIN.KEL");

    // The changes apply in the order given: 165 is 0xA5, and two columns then clear bit 0, which
    // leaves 0xA4. Bit 7, 0x80, came in with the whole byte and must survive the second change.
    const RunResult run =
        installation.Run({"--unset", "archivers.zip", "--set", "display_options.value=165", "--set",
                          "display_options.columns=2", "--quiet"});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(installation.drive.ReadFile("C:\\KEL\\KEL.COM").at(kDisplayOptionsOffset), 0xA4);
    // ARJ moves up into ZIP's place and the last index, counted from zero, drops from 1 to 0. The
    // table's other bytes are expected as they were, because the expected image starts as a copy
    // of the old file.
    std::vector<std::uint8_t> expected = main_image;
    expected[kLastIndexOffset] = 0;
    std::copy_n("ARJ ", 4, expected.begin() + kExtensionTableOffset);
    EXPECT_EQ(installation.drive.ReadFile("C:\\KEL\\MAIN.KEL"), expected);
    // With ZIP gone the command file holds just ARJ's three lines, each ended by CR LF. The words
    // filename, topath and file are kept as the single bytes 9D, 9E and 9F.
    const std::vector<std::uint8_t> command_file = installation.drive.ReadFile("C:\\KEL\\KEL.CFG");
    EXPECT_EQ(std::string(command_file.begin(), command_file.end()),
              "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\nC:\\TOOLS\\PACK.EXE a \x9D \x9F\r\n"
              "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F\r\n");
}

// A directory that does not exist is made, one level, and the installation moves into it as
// after the dialogue; a program named after it is searched from there.
TEST(ScriptedSettingsRun, AKelDirectoryMovesTheInstallationAsTheDialogueDoes) {
    Installation dialogue;
    const RunResult answered = dialogue.Run({}, "k\nD:\\KEL\ny\ne\nq\ns\n");
    ASSERT_EQ(answered.exit_status, 0) << answered.errors;

    Installation scripted;
    const RunResult run = scripted.Run({"--set", "kel_directory=D:\\KEL", "--set", "editor=q"});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1),
              "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in D:\\KEL\\ (" +
                  scripted.Host("D:\\KEL") + ")\n");
    EXPECT_NE(run.errors.find("erased the old KEL.COM, MAIN.KEL and KEL.CFG in C:\\KEL\\"),
              std::string::npos);
    // Only the PATH entry of the old directory is to change; C:\TOOLS stays as it is.
    EXPECT_NE(run.errors.find(
                  "\nkelconf: --path sets PATH to C:\\TOOLS;C:\\KEL: change C:\\KEL to D:\\KEL\n"),
              std::string::npos);
    EXPECT_EQ(scripted.Tree(), dialogue.Tree());
    EXPECT_EQ(TextAt(scripted.drive.ReadFile("D:\\KEL\\MAIN.KEL"), kEditorSlot),
              "C:\\TOOLS\\Q.COM ");
}

// One command line that must be turned down, with the exit status and the complete error text.
// Status 65 goes with a well-formed request that cannot be carried out, status 64 with a wrong
// key, form or mix of options, and just the latter adds the hint about --help.
struct Refusal {
    std::vector<std::string> arguments;
    int status;
    std::string errors;
};

// Nothing is written after a refusal, and every refusal of the run is told.
TEST(ScriptedSettingsRun, ARefusedValueLeavesEveryFileAsItWas) {
    Installation installation;
    const HostTree before = installation.Tree();
    const std::string try_help = "Try 'kelconf --help' for more information.\n";
    // Several refusals in one run are reported in the order of the arguments, and a good value
    // beside a bad one is not stored. The two --unset of ZIP and ARJ show that a change builds on
    // the one before: ARJ is the last entry only once ZIP is gone. C:\MADE could be made, but the
    // refused editor keeps the folder from appearing.
    const Refusal refusals[] = {
        {{"--set", "colours.normal_text=12x", "--set", "editor=nothere", "--set",
          "display_options.columns=3"},
         65,
         "kelconf: --set colours.normal_text=12x: not a number\n"
         "kelconf: --set editor=nothere: program not found\n"
         "kelconf: --set display_options.columns=3: not 2 or 4\n"},
        {{"--set", "colours.bright_text=1", "--set", "editor="},
         65,
         "kelconf: --set editor=: an empty value; leave the key out to keep the one in force\n"},
        {{"--set", "editor=q\rx"},
         65,
         // the CR is shown escaped, as every control character on standard error
         "kelconf: --set editor=q\\x0dx: holds a CR, LF, Ctrl-Z or NUL, which KEL cannot "
         "keep\n"},
        {{"--set", "archivers.arj.second=pack a\nb"},
         65,
         "kelconf: --set archivers.arj.second=pack a\nb: holds a CR, LF, Ctrl-Z or NUL, which "
         "KEL cannot keep\n"},
        {{"--set", "archivers.rar.second=pack a filename file"},
         65,
         "kelconf: --set archivers.rar.second=pack a filename file: archivers.RAR is new, and "
         "needs its extract\n"},
        {{"--unset", "archivers.rar"}, 65, "kelconf: --unset archivers.rar: no such extension\n"},
        {{"--unset", "archivers.zip", "--unset", "archivers.arj"},
         65,
         "kelconf: --unset archivers.arj: Only one extension is left, it cannot be deleted\n"},
        {{"--set", "kel_directory=C:\\NO\\SUCH"},
         65,
         "kelconf: --set kel_directory=C:\\NO\\SUCH: no such directory, and it cannot be made\n"},
        {{"--set", "kel_directory=C:\\MADE", "--set", "editor=q config"},
         65,
         "kelconf: Not saved: config in the editor, directory or colours would hide the "
         "settings\n"},
        {{"--set", "nokey=1"}, 64, "kelconf: --set nokey=1: no such key\n" + try_help},
        {{"--set", "editor"}, 64, "kelconf: --set editor: KEY=VALUE is needed\n" + try_help},
        {{"--unset", "editor"},
         64,
         "kelconf: --unset editor: only archivers.EXT can be unset\n" + try_help},
        {{"--show", "--set", "editor=q"},
         64,
         "kelconf: --show cannot be given with --get, --set, --unset, --apply or --dry-run\n" +
             try_help},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(::testing::PrintToString(refusal.arguments));
        for (const char* dry_run : {"", "--dry-run"}) {
            std::vector<std::string> arguments = refusal.arguments;
            // The empty string stands for no option at all and must not be passed on, or the
            // program would get an empty argument.
            if (*dry_run != '\0') {
                arguments.push_back(dry_run);
            }
            const RunResult run = installation.Run(arguments);
            EXPECT_EQ(run.exit_status, refusal.status) << dry_run;
            EXPECT_EQ(run.transcript, "") << dry_run;
            EXPECT_EQ(run.errors, refusal.errors) << dry_run;
        }
    }
    // One installation serves the whole table, so this single comparison covers both runs of each
    // entry.
    EXPECT_EQ(installation.Tree(), before);
}

TEST(ScriptedSettingsRun, TheTableHoldsTenExtensionsAtMost) {
    // Ten names fill the table. Each command of an eleventh extension is refused on its own, so
    // two options give two messages.
    DemoOptions ten;
    ten.extensions = {"ZIP", "ARJ", "LZH", "RAR", "TAR", "ARC", "ZOO", "PAK", "CAB", "GZ"};
    Installation installation(ten);
    const HostTree before = installation.Tree();

    const RunResult run = installation.Run(
        {"--set", "archivers.bz2.extract=unpack", "--set", "archivers.bz2.second=pack"});

    EXPECT_EQ(run.exit_status, 65);
    EXPECT_EQ(run.errors,
              "kelconf: --set archivers.bz2.extract=unpack: Ten extensions are present, no more "
              "can be added\n"
              "kelconf: --set archivers.bz2.second=pack: Ten extensions are present, no more "
              "can be added\n");
    EXPECT_EQ(installation.Tree(), before);
    // Room made first, the same run adds it.
    EXPECT_EQ(installation
                  .Run({"--unset", "archivers.gz", "--set", "archivers.bz2.extract=unpack", "--set",
                        "archivers.bz2.second=pack", "--quiet"})
                  .exit_status,
              0);
    // A command given without arguments is kept as the program's full path and one blank.
    EXPECT_EQ(installation.Run({"--get", "archivers.BZ2.second"}).transcript,
              "C:\\TOOLS\\PACK.EXE \n");
}

// Whether anything changes is judged on the net result; nothing written keeps the files' times.
TEST(ScriptedSettingsRun, AValueSetAndSetBackChangesNothing) {
    Installation installation;
    const HostTree before = installation.Tree();
    // A rewrite with identical bytes would escape a comparison of contents, so the time of
    // MAIN.KEL is held against its old one as well.
    const fs::file_time_type written =
        fs::last_write_time(installation.drive.Host("C:\\KEL\\MAIN.KEL"));

    // Both settings go away and come back: $1E is 30, the demo's normal text, and the last editor
    // is the one in force, with its trailing blank.
    const RunResult run =
        installation.Run({"--set", "colours.normal_text=1", "--set", "editor=q -x", "--set",
                          "colours.normal_text=$1E", "--set", "editor=C:\\TOOLS\\Q.COM "});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "kelconf: nothing to change\n");
    const RunResult quiet = installation.Run({"--set", "editor=q", "--quiet"});
    EXPECT_EQ(quiet.exit_status, 0);
    EXPECT_EQ(quiet.errors, "");

    EXPECT_EQ(installation.Tree(), before);
    EXPECT_EQ(fs::last_write_time(installation.drive.Host("C:\\KEL\\MAIN.KEL")), written);
}

TEST(ScriptedSettingsRun, ADryRunWritesNothingAndShowsTheOldAndNewValues) {
    Installation installation;
    const HostTree before = installation.Tree();

    // Three lines of context surround the changes. The display byte goes from 37 to 101, since
    // giving up the preserved directory adds 64. The second hunk shrinks from 16 lines to 13
    // because ZIP's three lines go, while the two changed lines are each replaced by one.
    const RunResult run =
        installation.Run({"--dry-run", "--set", "kel_directory=C:\\NEW", "--unset", "archivers.zip",
                          "--set", "display_options.preserve_directory=false"});

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.transcript,
              "--- current\n+++ after\n"
              "@@ -7,7 +7,7 @@\n"
              "   KEL.COM: C:\\KEL\\KEL.COM (" +
                  installation.Host("C:\\KEL\\KEL.COM") +
                  ")\n"
                  "   MAIN.KEL: C:\\KEL\\MAIN.KEL (" +
                  installation.Host("C:\\KEL\\MAIN.KEL") +
                  ")\n"
                  "   KEL.CFG: C:\\KEL\\KEL.CFG (" +
                  installation.Host("C:\\KEL\\KEL.CFG") +
                  ")\n"
                  "-KEL directory: C:\\KEL\\\n"
                  "+KEL directory: C:\\NEW\\\n"
                  " Editor: C:\\TOOLS\\Q.COM \n"
                  " Colours\n"
                  "   normal text: 30 (yellow on blue)\n"
                  "@@ -18,16 +18,13 @@\n"
                  "   window border: 79 (white on red)\n"
                  "   text in a window: 47 (white on green)\n"
                  "   selected text in a window: 116 (red on light grey)\n"
                  "-Display options: 37\n"
                  "+Display options: 101\n"
                  "   sort by: size\n"
                  "   4-column display\n"
                  "   Display hidden files\n"
                  "   Show attributes when in 2-column mode\n"
                  "-  Directory on start-up is preserved\n"
                  "+  Directory on start-up is not preserved\n"
                  " Archivers\n"
                  "-  ZIP, file-list mode\n"
                  "-    extract: C:\\TOOLS\\UNPACK.EXE x filename topath\n"
                  "-    file list: C:\\TOOLS\\PACK.EXE a filename @C:\\MAINKEL.DAT\n"
                  "   ARJ\n"
                  "     extract: C:\\TOOLS\\UNPACK.EXE x filename topath\n"
                  "     add file: C:\\TOOLS\\PACK.EXE a filename file\n");
    EXPECT_EQ(installation.Tree(), before);  // no C:\NEW either

    // The sort order may be given by number too: 2 is size, which is already in force.
    const RunResult nothing = installation.Run({"--dry-run", "--set", "display_options.sort=2"});
    EXPECT_EQ(nothing.exit_status, 0);
    EXPECT_EQ(nothing.transcript, "");
    EXPECT_EQ(nothing.errors, "kelconf: nothing to change\n");
}

// A file that cannot be written fails the save as Save and quit does.
TEST(ScriptedSettingsRun, AReadOnlyLauncherFailsTheSaveWithItsDosNumber) {
    SKIP_FOR_WINDOWS_PROGRAM("the file's mode is set from the POSIX host");
    Installation installation;
    ::chmod(installation.drive.Host("C:\\KEL\\KEL.COM").c_str(), 0444);
    const HostTree before = installation.Tree();

    EXPECT_EQ(installation.Run({"--get", "colours.normal_text"}).transcript, "30\n");
    const RunResult run = installation.Run({"--set", "colours.normal_text=31"});

    // The exit status is the DOS error number, 5 for access denied, and the same number heads the
    // message as 005.
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.transcript, "");
    EXPECT_EQ(run.errors,
              "Runtime error 005 at 0002:0001.\nkelconf: cannot open C:\\KEL\\KEL.COM (" +
                  installation.Host("C:\\KEL\\KEL.COM") + ") for writing: it is read-only\n");
    EXPECT_EQ(installation.Tree(), before);
}

TEST(ScriptedSettingsRun, AMissingInstallationEndsWith1AndTheMessageOfShow) {
    Installation installation;
    fs::remove(installation.drive.Host("C:\\KEL\\KEL.CFG"));
    // The message of --show serves as the expected text for the other options, so the wording is
    // spelled out once.
    const RunResult shown = installation.Run({"--show"});
    ASSERT_EQ(shown.errors,
              "kelconf: KEL.CFG not found, must be in the current directory or in C:\\KEL\\\n");

    for (const char* option : {"--get", "--set"}) {
        SCOPED_TRACE(option);
        // --set needs a complete KEY=VALUE here: a bare key would end with status 64 for its wrong
        // form, not with 1.
        const RunResult run =
            installation.Run({option, std::string(option) == "--get" ? "editor" : "editor=q"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.transcript, "");
        EXPECT_EQ(run.errors, shown.errors);
    }
}

}  // namespace
