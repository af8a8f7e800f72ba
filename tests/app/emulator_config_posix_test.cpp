/*
 * Checks how emulator configuration texts turn into mounted drives, a current drive and
 * directories, a PATH, warnings and notes. The fixture builds a small host tree under a temporary
 * root and hands the texts to the reader directly; only batch files and drive settings are written
 * to disk. Host() describes that tree anew for each Read(), so a change of the emulator's folder
 * takes effect at the next call. Expected origins such as dosbox.conf:8 give a text's name and its
 * line counted from 1, comments and headers included.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/emulator_config.h"
#include "platform/dos/dos_path.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// letter, folder, read-only, from
using DriveRow = std::tuple<char, std::string, bool, std::string>;

// The name is only a label that comes back in front of the line number in origins, warnings and
// notes. The text itself is not written to disk.
struct ConfigFile {
    std::string name;
    std::string text;
};

// A host of its own: a home /home/u with DOS folders, one more user ann, the folder of the
// configuration files and the folder that the emulator starts in. Configuration files are
// written with "/" folders, as on a POSIX host.
class EmulatorConfigTest : public ::testing::Test {
  protected:
    // The members are set up before this body runs, so base_ is valid here. Which of these folders
    // exist decides the results: a mount of a missing folder is skipped, and a CD to one changes
    // nothing.
    EmulatorConfigTest() {
        for (const char* folder :
             {"home/u/dos/KEL/WORK", "home/u/dos/TOOLS", "home/u/dosx", "home/u/other/WORK",
              "home/u/my cd", "home/ann/games", "conf/hdd", "emu/hdd/GAMES", "emu/hdd/KEL/WORK",
              "emu/cdimg/WORK"}) {
            fs::create_directories(base_ / folder);
        }
    }

    // Every text is given conf as its folder, which matters for MOUNT -pr and for the hint about
    // --emulator-dir. The list keeps its order, since later files build on what earlier ones
    // mounted or set.
    EmulatorConfig Read(const std::vector<ConfigFile>& files) const {
        std::vector<ConfigFileText> texts;
        for (const ConfigFile& file : files) {
            texts.push_back({file.name, base_ / "conf", file.text});
        }
        return RunEmulatorConfig(texts, Host());
    }

    // The lookup of other users' homes holds its own copy of ann's path, so it does not depend on
    // a local variable that is gone after the return. For a user it does not know it answers an
    // empty text.
    ConfigHost Host() const {
        const std::string ann = (base_ / "home/ann").string();
        return {(base_ / "home/u").string(),
                [ann](const std::string& user) { return user == "ann" ? ann : ""; },
                emulator_folder_, emulator_folder_given_};
    }

    std::string Folder(const std::string& relative) const {
        return (base_ / relative).string();
    }

    // Binary mode keeps CRLF and file sizes exact. The stream is a temporary, so the file is
    // closed and complete when the statement ends.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative, std::ios::binary) << text;
    }

    // The order of these members matters: base_ is taken from temp_, and emulator_folder_ from
    // base_. canonical needs an existing folder and gives its path without symbolic links.
    TempDrive temp_{'C'};
    fs::path base_ = fs::canonical(temp_.Root('C'));
    fs::path emulator_folder_ = base_ / "emu";
    // False stands for a run without --emulator-dir. The emulator's folder then counts as the
    // working directory, and the notes word it that way.
    bool emulator_folder_given_ = false;
};

// Flattens the drives to tuples, so that one comparison covers letter, folder, read-only state and
// origin, in the order MountedDrives gives.
std::vector<DriveRow> Drives(const EmulatorConfig& config) {
    std::vector<DriveRow> rows;
    for (const DriveMapping& drive : MountedDrives(config)) {
        rows.emplace_back(drive.letter, drive.folder, drive.read_only, drive.from);
    }
    return rows;
}

// The text (none) sets a letter that is not mounted apart from a drive at its root, which gives a
// backslash.
std::string DirectoryOf(const EmulatorConfig& config, char letter) {
    const DosDrive* drive = MappedDriveOf(config.view, letter);
    return drive == nullptr ? "(none)" : drive->current_directory;
}

TEST_F(EmulatorConfigTest, ClassicStyleWithHomeQuotesCdromAndTheUsualEnding) {
    const EmulatorConfig config = Read({{"dosbox.conf",
                                         "# The configuration of the emulator.\n"
                                         "[sdl]\n"
                                         "fullscreen=false\n"
                                         "[dos]\n"
                                         "mount x ~/other\n"  // no command outside autoexec
                                         "[autoexec]\n"
                                         "# Lines in this section will be run at startup.\n"
                                         "mount c ~/dos\n"
                                         "MOUNT D \"~/my cd\" -t cdrom -label KELCD\n"
                                         "mount e: ~ann/games -freesize 1024\n"
                                         "c:\n"
                                         "cd \\kel\n"}});
    // The mount of x stands in [dos] and must leave no drive. D is read-only because of -t cdrom
    // alone, and -label and -freesize are passed over without a warning.
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("home/u/dos"), false, "dosbox.conf:8"},
                                     {'D', Folder("home/u/my cd"), true, "dosbox.conf:9"},
                                     {'E', Folder("home/ann/games"), false, "dosbox.conf:10"}}));
    EXPECT_EQ(config.view.current_drive, 'C');
    EXPECT_EQ(DirectoryOf(config, 'C'), "\\KEL");
    EXPECT_EQ(DirectoryOf(config, 'D'), "\\");
    EXPECT_FALSE(config.path_set);
    EXPECT_EQ(ConfiguredPath(config), "Z:\\");
    EXPECT_EQ(config.warnings, std::vector<std::string>{});
    EXPECT_EQ(config.notes, std::vector<std::string>{});
    // The line is kept as typed, while the directory is the resolved one with its drive: cd \kel
    // on drive C: gives C:\KEL.
    ASSERT_EQ(config.directory_changes.size(), 1u);
    EXPECT_EQ(config.directory_changes[0].line.origin, "dosbox.conf:12");
    EXPECT_EQ(config.directory_changes[0].line.text, "cd \\kel");
    EXPECT_EQ(config.directory_changes[0].directory, "C:\\KEL");
}

TEST_F(EmulatorConfigTest, StagingStyleWithRelativeFoldersOverlaysImagesAndPath) {
    const EmulatorConfig config =
        Read({{"staging.conf",
               "[autoexec]\n"
               "# Each line in this section is executed at startup as a DOS command.\n"
               "@echo off\n"
               "mount c hdd\n"
               "mount -t overlay c ~/dosx\n"
               "imgmount d ~/cd.iso -t iso\n"
               "% a comment of the other kind\n"
               "@ SET PATH=%PATH%;C:\\KEL;C:\\TOOLS\n"
               "C:\n"
               "cd kel\\work\n"
               "cd ..\n"
               "cd ..\\..\\..\\games\n"}});
    // The overlay and the ISO image map no drive, so the plain mount of C: is all that is left.
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("emu/hdd"), false, "staging.conf:4"}}));
    EXPECT_TRUE(config.path_set);
    EXPECT_EQ(ConfiguredPath(config), "Z:\\;C:\\KEL;C:\\TOOLS");
    EXPECT_EQ(config.path_line.origin, "staging.conf:8");
    EXPECT_EQ(config.path_line.text, "@ SET PATH=%PATH%;C:\\KEL;C:\\TOOLS");
    EXPECT_EQ(config.view.current_drive, 'C');
    // After cd kel\work the directory is \KEL\WORK, and cd .. makes it \KEL. In the last line the
    // first .. reaches the root and the other two have no effect, which leaves \GAMES.
    EXPECT_EQ(DirectoryOf(config, 'C'), "\\GAMES");  // ".." stops at the root
    ASSERT_EQ(config.warnings.size(), 2u);
    EXPECT_EQ(config.warnings[0].rfind("staging.conf:5: MOUNT -t overlay is skipped", 0), 0u);
    EXPECT_EQ(
        config.warnings[1],
        "staging.conf:6: IMGMOUNT -t iso is skipped: drive D: is a CD-ROM, which holds no FAT "
        "file system");
    // Folders that begin with ~ are absolute once the home is filled in, so only mount c hdd gives
    // a note.
    EXPECT_EQ(config.notes,
              std::vector<std::string>{
                  "staging.conf:4: a relative MOUNT folder is taken from the working directory, " +
                  Folder("emu") +
                  ", as the emulator takes it from the folder it starts in; --emulator-dir DIR "
                  "names that folder"});
}

TEST_F(EmulatorConfigTest, OddCaseFullCommandPathsUnmountingAndUnfollowedFlow) {
    // The lines end in CRLF, and a CR left on them would spoil the last word, such as -RO or the
    // folder of a mount. MOUNT is also recognised with a path, with .COM and in mixed case.
    const EmulatorConfig config = Read({{"x.conf",
                                         "[AutoExec]\r\n"
                                         "Z:\\MOUNT.COM C ~/dosx -RO\r\n"
                                         "MoUnT.com -u c\r\n"
                                         "mount c ~/dos\r\n"
                                         "mount c ~/other\r\n"  // the first mount of a letter stays
                                         "mount \"d\" cdimg -T CDROM -usecd 0\r\n"
                                         "Mount f /no/such/folder\r\n"
                                         "PATH=%path%;c:\\util\r\n"
                                         "IF EXIST C:\\KEL\\KEL.COM GOTO run\r\n"
                                         "goto run\r\n"
                                         ":run\r\n"
                                         ":: only a comment\r\n"
                                         "Call c:\\setup.bat\r\n"
                                         "D:\r\n"
                                         "ChDir \"\\Work\"\r\n"}});
    // C was mounted read-only by the second line and unmounted by the third, so the fourth is free
    // to mount it anew. Nothing of the first mount stays, not even its read-only state.
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("home/u/dos"), false, "x.conf:4"},
                                     {'D', Folder("emu/cdimg"), true, "x.conf:6"}}));
    EXPECT_EQ(ConfiguredPath(config), "Z:\\;c:\\util");
    EXPECT_EQ(config.view.current_drive, 'D');
    EXPECT_EQ(DirectoryOf(config, 'D'), "\\WORK");
    // The warnings follow the order of the lines, and reading goes on after each of them. The ::
    // line is a comment and not a label, so it gives none.
    EXPECT_EQ(
        config.warnings,
        (std::vector<std::string>{
            "x.conf:5: MOUNT is skipped: drive C: is mounted already",
            "x.conf:7: MOUNT is skipped: the folder of drive F: is no folder: /no/such/folder",
            "x.conf:9: IF is not followed: the result may differ from the emulator's",
            "x.conf:10: GOTO is not followed: the result may differ from the emulator's",
            "x.conf:11: the label :run is not followed: the result may differ from the "
            "emulator's",
            "x.conf:13: CALL is not followed: the result may differ from the emulator's"}));
}

// Files stack as the emulator stacks them: the autoexec sections join, and what one file
// mounted, set or changed holds in the next.
TEST_F(EmulatorConfigTest, SeveralFilesJoinTheirAutoexecSections) {
    // A section does not run on into the next file: mount e stands before the first header of
    // local.conf and is ignored, as is mount d in [render].
    const EmulatorConfig config = Read({{"base.conf",
                                         "[autoexec]\nmount c ~/dos\nset tools=C:\\T\n"
                                         "[render]\nmount d hdd\n"},
                                        {"local.conf",
                                         "mount e ~/other\n[autoexec]\nmount c ~/other\n"
                                         "c:\ncd kel\npath %tools%;%PATH%\n"}});
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("home/u/dos"), false, "base.conf:2"}}));
    // tools was set in base.conf and PATH is still Z:\, so the line gives C:\T;Z:\. Counting
    // starts again with each file, hence local.conf:6 below.
    EXPECT_EQ(ConfiguredPath(config), "C:\\T;Z:\\");
    EXPECT_EQ(config.path_line.origin, "local.conf:6");
    EXPECT_EQ(DirectoryOf(config, 'C'), "\\KEL");
    EXPECT_EQ(config.warnings, std::vector<std::string>{
                                   "local.conf:3: MOUNT is skipped: drive C: is mounted already"});
}

TEST_F(EmulatorConfigTest, PathLines) {
    struct Row {
        std::string lines;
        bool set;
        std::string path;
    };
    const std::string long_name(300, 'x');
    // %% gives one percent sign, an unset name gives nothing, and a lone % stays. PATH without an
    // argument sets nothing, while SET PATH= and PATH ; set it to an empty text. In the last row
    // the accented letter takes two bytes: 254 letters and the first of them make 255 characters
    // in 256 bytes, and the second one is dropped.
    const Row rows[] = {
        {"echo %PATH%\n", false, "Z:\\"},
        {"set path=C:\\KEL\n", true, "C:\\KEL"},
        {"SET PATH=%PATH%;C:\\KEL\n", true, "Z:\\;C:\\KEL"},
        {"path C:\\A;C:\\B\n", true, "C:\\A;C:\\B"},
        {"PATH=C:\\A\n", true, "C:\\A"},
        {"path ;\n", true, ""},
        {"path\n", false, "Z:\\"},  // only shows it
        {"set path=\n", true, ""},
        {"set path=C:\\100%%;%nothing%C:\\B\n", true, "C:\\100%;C:\\B"},
        {"set a=C:\\A\nset a=\nset path=%a%%path%\n", true, "Z:\\"},  // an empty SET unsets
        {"set path=C:\\A\nset path=%PATH%;%PATH%\n", true, "C:\\A;C:\\A"},
        {"set path=50%\n", true, "50%"},
        {"set path=%1C:\\A\n", true, "C:\\A"},  // the autoexec has no parameters
        {"pathx C:\\A\n", false, "Z:\\"},
        {"path.\n", true, "."},
        {"set path=" + long_name + "\n", true, long_name.substr(0, 255)},  // as DOS keeps it
        {"set path=" + long_name.substr(0, 254) + "\xC3\xA9\xC3\xA9\n", true,
         long_name.substr(0, 254) + "\xC3\xA9"},  // 255 characters, not bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        const EmulatorConfig config = Read({{"p.conf", "[autoexec]\n" + row.lines}});
        EXPECT_EQ(config.path_set, row.set);
        EXPECT_EQ(ConfiguredPath(config), row.path);
    }
}

// The shell's own rules: a drive line, CD as DOS does it, internal commands that end at "."
// and "\", and %NAME% in every line.
TEST_F(EmulatorConfigTest, CurrentDriveAndDirectoryLines) {
    struct Row {
        const char* lines;
        char drive;
        const char* c_directory;
    };
    const Row rows[] = {
        {"", 'Z', "\\"},
        {"c:\n", 'C', "\\"},
        {"c:\\\n", 'C', "\\"},
        {"e:\n", 'Z', "\\"},             // no such drive
        {"cd \\kel\n", 'Z', "\\"},       // on the emulator's own drive Z:
        {"cd c:\\kel\n", 'Z', "\\KEL"},  // C's directory, Z: stays current
        {"cd c:\\kel\nc:\\\n", 'C', "\\KEL"},
        {"c:\ncd kel\ncd .\\work\n", 'C', "\\KEL\\WORK"},
        {"c:\ncd kel\ncd \\tools\n", 'C', "\\TOOLS"},
        {"c:\ncd kel\ncd\n", 'C', "\\KEL"},           // only shows it
        {"c:\ncd \\kel\ncd \\nope\n", 'C', "\\KEL"},  // a CD that fails changes nothing
        {"c:\ncd \\kel\ncd work\\nope\n", 'C', "\\KEL"},
        {"c:\ncd kel\nmount -u c\n", 'Z', "(none)"},             // unmounting the current drive
        {"c:\ncd kel\nmount -u c\nmount c ~/dos\n", 'Z', "\\"},  // a new mount starts at the root
        {"c:\ncd\\kel\\work\ncd..\n", 'C', "\\KEL"},
        {"c:\ncd.\\kel\n", 'C', "\\KEL"},
        {"c:\nCHDIR\\TOOLS\n", 'C', "\\TOOLS"},
        {"set K=\\KEL\nc:\ncd %k%\\WORK\n", 'C', "\\KEL\\WORK"},
        {"c:\ncd \"\\kel\"\n", 'C', "\\KEL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        const EmulatorConfig config =
            Read({{"d.conf", std::string("[autoexec]\nmount c ~/dos\n") + row.lines}});
        EXPECT_EQ(config.view.current_drive, row.drive);
        EXPECT_EQ(DirectoryOf(config, 'C'), row.c_directory);
    }
}

TEST_F(EmulatorConfigTest, OnlyASectionHeaderThatTheEmulatorKnowsEndsTheAutoexec) {
    // The third line has no closing bracket and [games] is an unknown section, so both c: and cd
    // kel still run. [sdl] is known and ends the autoexec, so cd \tools must have no effect.
    const EmulatorConfig config = Read({{"s.conf",
                                         "[autoexec]\n"
                                         "mount c ~/dos\n"
                                         "[not a header\n"
                                         "c:\n"
                                         "[games]\n"  // a section that no emulator knows
                                         "cd kel\n"
                                         "[sdl]\n"
                                         "cd \\tools\n"}});
    EXPECT_EQ(config.view.current_drive, 'C');
    EXPECT_EQ(DirectoryOf(config, 'C'), "\\KEL");
}

TEST_F(EmulatorConfigTest, WrongMountsAreSkippedWithAWarningOrQuietly) {
    // A bare mount, mount c and mount -u map nothing and give no warning. The failed mount from
    // ~nobody leaves C: free, so the line after it can take the letter. The last text needs its
    // explicit length of 14, as a plain literal would end at the NUL after ~/d.
    const EmulatorConfig config = Read({{"m.conf",
                                         "[autoexec]\n"
                                         "mount\n"           // lists the drives
                                         "mount c\n"         // shows the usage
                                         "mount cc ~/dos\n"  // no drive letter
                                         "mount -u\n"
                                         "mount c ~nobody/dos\n"
                                         "mount c \"~/dos\n"  // the quote runs to the end
                                         "imgmount.com d ~/hd.img\n"
                                         "mount g \"\"\n" +
                                             std::string("mount h ~/d\0s\n", 14)}});
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("home/u/dos"), false, "m.conf:7"}}));
    // nobody is no known user, so ~nobody stays an ordinary folder name and is looked for in the
    // emulator's folder.
    EXPECT_EQ(config.warnings,
              (std::vector<std::string>{
                  "m.conf:4: MOUNT is skipped: 'cc' is no drive letter",
                  "m.conf:6: MOUNT is skipped: the folder of drive C: is no folder: " +
                      Folder("emu/~nobody/dos"),
                  "m.conf:8: IMGMOUNT is skipped: the image of drive D: is no file: " +
                      Folder("home/u/hd.img"),
                  "m.conf:9: MOUNT is skipped: the folder of drive G: is empty",
                  "m.conf:10: MOUNT is skipped: the folder of drive H: holds a NUL byte"}));
}

// The GOG and Steam layout: the emulator starts in the game's DOSBOX folder and mounts "..".
TEST_F(EmulatorConfigTest, RelativeFoldersAreTheEmulatorsFolderOrWithPrTheFilesOwn) {
    fs::create_directories(base_ / "game/DOSBOX");
    // Read() takes this field and the next through Host(), so both have to be set before it is
    // called.
    emulator_folder_ = base_ / "game/DOSBOX";
    emulator_folder_given_ = true;
    const EmulatorConfig gog =
        Read({{"dosbox_game.conf",
               "[autoexec]\n@echo off\nmount C \"..\"\nmount D \"..\\..\\emu\\hdd\"\n"
               "mount e hdd -pr\nmount f ../emu/hdd -pr\nc:\n"}});
    // C is game/DOSBOX/.., which is game. With -pr the start is conf instead: hdd gives conf/hdd,
    // and ../emu/hdd gives emu/hdd.
    EXPECT_EQ(Drives(gog),
              (std::vector<DriveRow>{{'C', Folder("game"), false, "dosbox_game.conf:3"},
                                     {'E', Folder("conf/hdd"), false, "dosbox_game.conf:5"},
                                     {'F', Folder("emu/hdd"), false, "dosbox_game.conf:6"}}));
    // One note for each kind of starting folder is enough, so the second -pr mount adds none.
    EXPECT_EQ(gog.notes,
              (std::vector<std::string>{
                  "dosbox_game.conf:3: a relative MOUNT folder is taken from " +
                      Folder("game/DOSBOX") + ", the --emulator-dir",
                  "dosbox_game.conf:5: a relative MOUNT -pr folder is taken from the folder of "
                  "the configuration file, " +
                      Folder("conf")}));
    ASSERT_EQ(gog.warnings.size(), 1u);  // "\" is no separator of a host folder here
    EXPECT_EQ(gog.warnings[0].rfind("dosbox_game.conf:4: MOUNT is skipped", 0), 0u);

    // A Makefile that starts the emulator from the project's root, where kelconf runs too.
    emulator_folder_ = base_;
    emulator_folder_given_ = false;
    // Both folders are now taken from the root. emu/hdd exists there and hdd does not, but
    // conf/hdd does, which is why the warning can offer conf as the --emulator-dir.
    const EmulatorConfig made =
        Read({{"tutorial.conf", "[autoexec]\nmount c emu/hdd\nmount d hdd\n"}});
    EXPECT_EQ(Drives(made),
              (std::vector<DriveRow>{{'C', Folder("emu/hdd"), false, "tutorial.conf:2"}}));
    EXPECT_EQ(made.warnings,
              std::vector<std::string>{
                  "tutorial.conf:3: MOUNT is skipped: the folder of drive D: is no folder: " +
                  Folder("hdd") + "; from the folder of the configuration file it is " +
                  Folder("conf/hdd") + ": if the emulator starts there, give --emulator-dir " +
                  Folder("conf")});
    EXPECT_EQ(made.notes.size(), 1u);  // once per file
}

// Staging mounts each drives/L folder of the folder it starts in before the autoexec runs.
TEST_F(EmulatorConfigTest, TheAutomountMountsTheDrivesFoldersWithTheirSettings) {
    for (const char* folder :
         {"emu/drives/c/KEL", "emu/drives/d", "emu/drives/e", "emu/drives/o"}) {
        fs::create_directories(base_ / folder);
    }
    // The settings of a drive stand beside its folder under the same name: d.conf belongs to
    // drives/d. c has no such file and is mounted with the defaults. In e.conf the letter itself
    // changes, so drives/e turns up as G.
    Write("emu/drives/d.conf", "[drive]\ntype = cdrom\nlabel = GAMECD\n");
    Write("emu/drives/e.conf", "[drive]\noverride_drive = g\nreadonly = true\nsize = 100\n");
    Write("emu/drives/o.conf", "[drive]\ntype = overlay\n");
    // The text does not set automount and the drives appear all the same, so it is on by default.
    // They are mounted before the autoexec runs: mount c ~/dos finds the letter taken, and cd kel
    // works on drives/c/KEL.
    const EmulatorConfig config =
        Read({{"dosbox-staging.conf",
               "[dosbox]\nmemsize = 16\n[autoexec]\nmount c ~/dos\nc:\ncd kel\n"}});
    const std::string drives = Folder("emu/drives");
    EXPECT_EQ(Drives(config), (std::vector<DriveRow>{{'C', drives + "/c", false, "automount"},
                                                     {'D', drives + "/d", true, "automount"},
                                                     {'G', drives + "/e", true, "automount"}}));
    EXPECT_EQ(DirectoryOf(config, 'C'), "\\KEL");
    // The automount comes first, so its warnings stand before those of the autoexec.
    EXPECT_EQ(config.warnings,
              (std::vector<std::string>{
                  drives + "/e.conf:4: size is not followed: the result may differ from the "
                           "emulator's",
                  drives + "/o: the automount of drive O: is skipped: an overlay maps no drive "
                           "of its own",
                  "dosbox-staging.conf:4: MOUNT is skipped: drive C: is mounted already"}));
    // Three drives were mounted and three notes are expected, of which only the one for C: is
    // compared in full.
    ASSERT_EQ(config.notes.size(), 3u);
    EXPECT_EQ(config.notes[0], "drive C: is " + drives +
                                   "/c, as the emulator's automount mounts it ([dosbox] automount "
                                   "= false turns it off)");

    // The value in the later file wins, and the names of sections and settings match in any case.
    const EmulatorConfig off = Read({{"dosbox-staging.conf", "[dosbox]\nautomount = true\n"},
                                     {"local.conf", "[DOSBox]\nAutoMount = false\n"}});
    EXPECT_EQ(Drives(off), std::vector<DriveRow>{});
}

TEST_F(EmulatorConfigTest, TheConfigSectionSetsThePathBeforeTheAutoexec) {
    // In this section blanks may stand around the = of a SET line, and they become part of neither
    // the name nor the value.
    const EmulatorConfig config = Read({{"dosbox-x.conf",
                                         "[config]\n"
                                         "rem = This section is the DOS CONFIG.SYS file\n"
                                         "set path = Z:\\;C:\\DOS\n"
                                         "[autoexec]\n"
                                         "mount c ~/dos\n"}});
    EXPECT_TRUE(config.path_set);
    EXPECT_EQ(ConfiguredPath(config), "Z:\\;C:\\DOS");
    EXPECT_EQ(config.path_line.origin, "dosbox-x.conf:3");
    EXPECT_EQ(config.path_line.text, "set path = Z:\\;C:\\DOS");

    // [config] stands last in the text but is applied first: PATH becomes C:\DOS, and then the
    // autoexec line appends ;C:\KEL to it.
    const EmulatorConfig appended = Read(
        {{"dosbox-x.conf", "[autoexec]\nset path=%path%;C:\\KEL\n[config]\nSET PATH=C:\\DOS\n"}});
    EXPECT_EQ(ConfiguredPath(appended), "C:\\DOS;C:\\KEL");
}

// A batch file started without CALL takes the place of the rest of the autoexec.
TEST_F(EmulatorConfigTest, ABatchFileWithoutCallTakesThePlaceOfTheLinesAfterIt) {
    // With the argument kel, cd %1 goes to \KEL. The CALL is passed over, d: makes D: current, and
    // the line that starts next.bat ends the reading, so cd \tools after it must not run.
    Write("home/u/dos/AUTOEXEC.BAT",
          "@echo off\r\nmount d ~/other\r\nset path=c:\\tools;%path%\r\nc:\r\ncd %1\r\n"
          "call setup.bat\r\nd:\r\nc:\\next.bat\r\ncd \\tools\r\n");
    // An empty file is enough, since a .COM file is found by its name and not read for lines as a
    // batch file is.
    Write("home/u/dos/TOOLS/DF.COM", "");
    Write("home/u/dos/DF.BAT", "cd \\tools\r\n");
    Write("home/u/dos/NEXT.BAT", "");
    // These two lines come before each row's own, so the first line of a row is b.conf:3.
    const std::string c = "[autoexec]\nmount c ~/dos\n";
    struct Row {
        std::string lines;
        char drive;
        std::string c_directory;
        std::string path;
        std::vector<std::string> warnings;
    };
    // In the first row the lines left in b.conf are dropped, even those of a second [autoexec], so
    // D: stays current. In the second, Z: is current and PATH leads to C:\TOOLS, where df is a
    // program, so the lines go on. In the third, the current directory of C: gives DF.BAT, and cd
    // kel after it is not read.
    const Row rows[] = {
        {c + "c:\\autoexec.bat kel\ncd \\tools\n[autoexec]\nc:\n",
         'D',
         "\\KEL",
         "c:\\tools;Z:\\",
         {"C:\\AUTOEXEC.BAT:6: CALL is not followed: the result may differ from the emulator's",
          "C:\\AUTOEXEC.BAT:8: the batch file C:\\NEXT.BAT is not followed: the result may "
          "differ from the emulator's"}},
        {c + "path c:\\tools;%path%\ndf\nc:\n", 'C', "\\", "c:\\tools;Z:\\", {}},  // DF.COM first
        {c + "c:\ndf\ncd kel\n", 'C', "\\TOOLS", "Z:\\", {}},  // DF.BAT in the current directory
        {c + "c:\\nothing.bat\nc:\n", 'C', "\\", "Z:\\", {}},  // no such file: the lines go on
        {c + "e:\\start.bat\nc:\n",
         'C',
         "\\",
         "Z:\\",
         {"b.conf:3: e:\\start.bat is on a drive that kelconf has not mounted, so it is not "
          "followed: the result may differ from the emulator's"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        const EmulatorConfig config = Read({{"b.conf", row.lines}});
        EXPECT_EQ(config.view.current_drive, row.drive);
        EXPECT_EQ(DirectoryOf(config, 'C'), row.c_directory);
        EXPECT_EQ(ConfiguredPath(config), row.path);
        EXPECT_EQ(config.warnings, row.warnings);
    }
    const EmulatorConfig batch = Read({{"b.conf", c + "c:\\autoexec.bat kel\n"}});
    EXPECT_EQ(batch.notes, std::vector<std::string>{
                               "b.conf:3: the batch file C:\\AUTOEXEC.BAT takes the place of the "
                               "lines after it, as in DOS; its lines are read instead"});
    // Origins inside a batch file name it by its DOS path. The recorded text keeps %1 as written,
    // although the directory was worked out with the argument.
    EXPECT_EQ(batch.path_line.origin, "C:\\AUTOEXEC.BAT:3");
    ASSERT_EQ(batch.directory_changes.size(), 1u);
    EXPECT_EQ(batch.directory_changes[0].line.origin, "C:\\AUTOEXEC.BAT:5");
    EXPECT_EQ(batch.directory_changes[0].line.text, "cd %1");
}

TEST_F(EmulatorConfigTest, ABatchFileThatCannotBeReadStopsTheReading) {
    // 1 << 20 is 1,048,576 bytes, or 1 MiB, so this file is one byte above the limit.
    Write("home/u/dos/BIG.BAT", std::string((1 << 20) + 1, '\n'));
    const EmulatorConfig config = Read({{"b.conf", "[autoexec]\nmount c ~/dos\nc:\\big\nc:\n"}});
    // c:\big names BIG.BAT without its extension. A batch file takes the place of the lines after
    // it even when its own cannot be read, so c: is not carried out and Z: stays current.
    EXPECT_EQ(config.view.current_drive, 'Z');
    EXPECT_EQ(config.warnings,
              std::vector<std::string>{
                  "b.conf:3: the batch file C:\\BIG.BAT cannot be read (it is larger than 1 MiB): "
                  "the lines after it are not read, and the result may differ from the "
                  "emulator's"});
}

TEST_F(EmulatorConfigTest, SecureModeRefusesEveryMountAfterIt) {
    // The refusal comes before other checks: the image ~/hd.img does not exist, yet the warning
    // speaks of secure mode and not of a missing file. It covers mount -u as well, so C: stays
    // mounted.
    const EmulatorConfig config = Read({{"secure.conf",
                                         "[autoexec]\nmount c ~/dos\nz:\\config.com -securemode\n"
                                         "mount d ~/other\nimgmount e ~/hd.img\nmount -u c\n"}});
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', Folder("home/u/dos"), false, "secure.conf:2"}}));
    EXPECT_EQ(config.warnings,
              (std::vector<std::string>{
                  "secure.conf:4: MOUNT is refused, as the emulator refuses it after CONFIG "
                  "-securemode (secure.conf:3)",
                  "secure.conf:5: IMGMOUNT is refused, as the emulator refuses it after CONFIG "
                  "-securemode (secure.conf:3)",
                  "secure.conf:6: MOUNT is refused, as the emulator refuses it after CONFIG "
                  "-securemode (secure.conf:3)"}));
}

}  // namespace
