/*
 * Feeds emulator configuration texts, held as string literals, to ReadEmulatorConfig and compares
 * what comes out: the mapped drives, the current drive, the directory of a drive, the PATH and the
 * warnings. Read starts from a fresh EmulatorConfig and passes that one object through the files
 * in order, so later lines build on earlier ones. FakeHost stands for the host, answering from a
 * fixed set which folders exist and where a home lies. Drives turns the mappings into tuples that
 * gtest can compare and print. Line numbers in the expected texts count from 1, the section header
 * included.
 */
#include "app/emulator_config.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/host_skips.h"

namespace {

// A host of known folders, with HOME /home/u and one more user, ann.
ConfigHost FakeHost() {
    // Static because the lambda below uses the set without capturing it, and runs after FakeHost
    // has returned. The lookup compares the whole path text, so a folder must be spelt here
    // exactly as the reader builds it, with no trailing slash.
    static const std::set<std::string> folders = {
        "/home/u/dos",  "/media/my cd",  "/home/ann/games", "/conf/drives/c", "/home/u/overlay",
        "/home/u/dosx", "/home/u/other", "/home/u",         "/conf/drives/d"};
    // A user other than ann has no home here. The mount of ~nobody/dos further down depends on
    // that: its tilde stays in the name and the word is taken as a relative folder.
    return {"/home/u", [](const std::string& user) { return user == "ann" ? "/home/ann" : ""; },
            [](const std::filesystem::path& path) { return folders.count(path.string()) != 0; }};
}

// The name takes part in the results: it is the part before the colon in a drive's origin and in a
// warning, as in "x.conf:5".
struct ConfigFile {
    std::string name;
    std::string text;
};

// Reads the files one after the other into the same object, which is what lets a test see how a
// second file meets the drives and variables of the first. The fixed "/conf" is the base for
// relative folders, so "drives/c" becomes "/conf/drives/c".
EmulatorConfig Read(const std::vector<ConfigFile>& files) {
    EmulatorConfig config;
    for (const ConfigFile& file : files) {
        ReadEmulatorConfig(config, file.text, file.name, "/conf", FakeHost());
    }
    return config;
}

// letter, folder, read-only, from
using DriveRow = std::tuple<char, std::string, bool, std::string>;
// The rows keep the order of config.drives, so a comparison checks the order of the mappings as
// well as their content.
std::vector<DriveRow> Drives(const EmulatorConfig& config) {
    std::vector<DriveRow> rows;
    for (const DriveMapping& drive : config.drives) {
        rows.emplace_back(drive.letter, drive.folder, drive.read_only, drive.from);
    }
    return rows;
}

TEST(EmulatorConfig, ClassicStyleWithHomeQuotesCdromAndTheUsualEnding) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    const EmulatorConfig config = Read({{"dosbox.conf",
                                         "# The configuration of the emulator.\n"
                                         "[sdl]\n"
                                         "fullscreen=false\n"
                                         "[dos]\n"
                                         "mount x /home/u/other\n"  // no command outside autoexec
                                         "[autoexec]\n"
                                         "# Lines in this section will be run at startup.\n"
                                         "mount c ~/dos\n"
                                         "MOUNT D \"/media/my cd\" -t cdrom -label KELCD\n"
                                         "mount e: ~ann/games -freesize 1024\n"
                                         "c:\n"
                                         "cd \\kel\n"}});
    // D is read-only because of "-t cdrom". The options -label and -freesize take a value each,
    // which must be consumed with them and not be read as a folder; neither leads to a warning.
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', "/home/u/dos", false, "dosbox.conf:8"},
                                     {'D', "/media/my cd", true, "dosbox.conf:9"},
                                     {'E', "/home/ann/games", false, "dosbox.conf:10"}}));
    EXPECT_EQ(config.current_drive, 'C');
    EXPECT_EQ(config.directories.at('C'), "\\KEL");
    // No line changes the directory of D, yet it has an entry: mounting a drive puts it at its
    // root. Without the entry, at() would throw.
    EXPECT_EQ(config.directories.at('D'), "\\");
    EXPECT_FALSE(config.path_set);
    EXPECT_EQ(ConfiguredPath(config), "Z:\\");
    EXPECT_EQ(config.warnings, std::vector<std::string>{});
}

TEST(EmulatorConfig, StagingStyleWithRelativeFoldersOverlaysImagesAndPath) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    const EmulatorConfig config =
        Read({{"staging.conf",
               "[autoexec]\n"
               "# Each line in this section is executed at startup as a DOS command.\n"
               "@echo off\n"
               "mount c drives/c\n"
               "mount -t overlay c ~/overlay\n"
               "imgmount d ~/cd.iso -t iso\n"
               "% a comment of the other kind\n"
               "@ SET PATH=%PATH%;C:\\KEL;C:\\TOOLS\n"
               "C:\n"
               "cd kel\\work\n"
               "cd ..\n"
               "cd ..\\..\\..\\games\n"}});
    EXPECT_EQ(Drives(config),
              (std::vector<DriveRow>{{'C', "/conf/drives/c", false, "staging.conf:4"}}));
    EXPECT_TRUE(config.path_set);
    EXPECT_EQ(ConfiguredPath(config), "Z:\\;C:\\KEL;C:\\TOOLS");
    EXPECT_EQ(config.current_drive, 'C');
    // Step by step: "kel\work" gives \KEL\WORK, the first ".." gives \KEL, and of the three ".."
    // in the last line one reaches the root and two change nothing before "games" is added.
    EXPECT_EQ(config.directories.at('C'), "\\GAMES");  // ".." stops at the root
    // An assertion that ends the test on failure, since the next lines index the vector.
    ASSERT_EQ(config.warnings.size(), 2u);
    // rfind with position 0 matches at the start of the text or not at all, so this pins the
    // beginning of the warning and leaves its ending free.
    EXPECT_EQ(config.warnings[0].rfind("staging.conf:5: MOUNT -t overlay is skipped", 0), 0u);
    EXPECT_EQ(config.warnings[1], "staging.conf:6: IMGMOUNT is skipped: a disk image is no folder");
}

TEST(EmulatorConfig, OddCaseFullCommandPathsUnmountingAndUnfollowedFlow) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    const EmulatorConfig config = Read({{"x.conf",
                                         "[AutoExec]\r\n"
                                         "Z:\\MOUNT.COM C ~/dosx -RO\r\n"
                                         "MoUnT.com -u c\r\n"
                                         "mount c ~/dos\r\n"
                                         "mount c ~/other\r\n"  // the first mount of a letter stays
                                         "mount \"d\" drives/d -T CDROM -usecd 0\r\n"
                                         "Mount f /no/such/folder\r\n"
                                         "PATH=%path%;c:\\util\r\n"
                                         "IF EXIST C:\\KEL\\KEL.COM GOTO run\r\n"
                                         "goto run\r\n"
                                         ":run\r\n"
                                         ":: only a comment\r\n"
                                         "Call c:\\setup.bat\r\n"
                                         "D:\r\n"
                                         "ChDir \"\\Work Dir\"\r\n"}});
    EXPECT_EQ(Drives(config), (std::vector<DriveRow>{{'C', "/home/u/dos", false, "x.conf:4"},
                                                     {'D', "/conf/drives/d", true, "x.conf:6"}}));
    EXPECT_EQ(ConfiguredPath(config), "Z:\\;c:\\util");
    // The lines after IF, GOTO and CALL still count: with no jump followed, the reader goes on
    // line by line, and "D:" and "ChDir" take effect.
    EXPECT_EQ(config.current_drive, 'D');
    EXPECT_EQ(config.directories.at('D'), "\\WORK DIR");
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
TEST(EmulatorConfig, SeveralFilesJoinTheirAutoexecSections) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    const EmulatorConfig config = Read({{"base.conf",
                                         "[autoexec]\nmount c ~/dos\nset tools=C:\\T\n"
                                         "[render]\nmount d drives/d\n"},
                                        {"local.conf",
                                         "mount e ~/other\n[autoexec]\nmount c ~/other\n"
                                         "c:\ncd kel\npath %tools%;%PATH%\n"}});
    // Drive D is missing because its line stands under [render], and E because its line comes
    // before the first section header of local.conf. Both folders are known to FakeHost, so the
    // section alone decides.
    EXPECT_EQ(Drives(config), (std::vector<DriveRow>{{'C', "/home/u/dos", false, "base.conf:2"}}));
    EXPECT_EQ(ConfiguredPath(config), "C:\\T;Z:\\");
    EXPECT_EQ(config.directories.at('C'), "\\KEL");
    EXPECT_EQ(config.warnings, std::vector<std::string>{
                                   "local.conf:3: MOUNT is skipped: drive C: is mounted already"});
}

// No host folder is named here, so this test needs no skip on a Windows host.
TEST(EmulatorConfig, PathLines) {
    struct Row {
        const char* lines;
        bool set;
        const char* path;
    };
    // The flag tells a PATH that was emptied from one that was never set: "path ;" gives true and
    // an empty text, a bare "path" gives false and Z:\. In expansion %% becomes one percent sign,
    // an unknown variable becomes nothing and a lone % stays, so "C:\100%%;%nothing%C:\B" ends as
    // "C:\100%;C:\B". The right side is expanded before the assignment, which is why %PATH%;%PATH%
    // doubles the old value.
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
        {"pathx C:\\A\n", false, "Z:\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        const EmulatorConfig config = Read({{"p.conf", std::string("[autoexec]\n") + row.lines}});
        EXPECT_EQ(config.path_set, row.set);
        EXPECT_EQ(ConfiguredPath(config), row.path);
    }
}

TEST(EmulatorConfig, CurrentDriveAndDirectoryLines) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    struct Row {
        const char* lines;
        char drive;
        const char* c_directory;
    };
    // A CD with a drive letter changes the directory of that drive and leaves the current drive
    // alone; a CD without one acts on the current drive. That is why "cd \kel" while on Z: leaves
    // C at its root.
    const Row rows[] = {
        {"", 'Z', "\\"},
        {"c:\n", 'C', "\\"},
        {"e:\n", 'Z', "\\"},             // no such drive
        {"cd \\kel\n", 'Z', "\\"},       // on the emulator's own drive Z:
        {"cd c:\\kel\n", 'Z', "\\KEL"},  // C's directory, Z: stays current
        {"c:\ncd kel\ncd .\\work\n", 'C', "\\KEL\\WORK"},
        {"c:\ncd kel\ncd \\tools\n", 'C', "\\TOOLS"},
        {"c:\ncd kel\ncd\n", 'C', "\\KEL"},                      // only shows it
        {"c:\ncd kel\nmount -u c\nmount c ~/dos\n", 'C', "\\"},  // a new mount starts at the root
        {"c:\ncd.. \ncd\\kel\n", 'C', "\\"},                     // the word ends at a blank: no CD
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        // The mount stands in front of the lines of the row, so C exists in all of them, also in
        // the first, which adds nothing.
        const EmulatorConfig config =
            Read({{"d.conf", std::string("[autoexec]\nmount c ~/dos\n") + row.lines}});
        EXPECT_EQ(config.current_drive, row.drive);
        EXPECT_EQ(config.directories.at('C'), row.c_directory);
    }
}

TEST(EmulatorConfig, WrongMountsAreSkippedWithAWarningOrQuietly) {
    SKIP_ON_WINDOWS_HOST("the configuration names POSIX host folders");
    const EmulatorConfig config = Read({{"m.conf",
                                         "[autoexec]\n"
                                         "mount\n"           // lists the drives
                                         "mount c\n"         // shows the usage
                                         "mount cc ~/dos\n"  // no drive letter
                                         "mount -u\n"
                                         "mount c ~nobody/dos\n"
                                         "mount c \"~/dos\n"  // the quote runs to the end
                                         "imgmount.com c ~/hd.img\n"}});
    EXPECT_EQ(Drives(config), (std::vector<DriveRow>{{'C', "/home/u/dos", false, "m.conf:7"}}));
    EXPECT_EQ(config.warnings,
              (std::vector<std::string>{
                  "m.conf:4: MOUNT is skipped: 'cc' is no drive letter",
                  "m.conf:6: MOUNT is skipped: the folder of drive C: is no folder: "
                  "/conf/~nobody/dos",
                  "m.conf:8: IMGMOUNT is skipped: a disk image is no folder"}));
}

}  // namespace
