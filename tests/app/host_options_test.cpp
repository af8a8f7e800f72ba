/*
 * Checks ParseHostOptions, which turns arguments, environment values and configuration files into
 * drives, a PATH, notes, warnings or a usage error, and MakeDosView, which builds the DOS view
 * from the result. The fixture keeps a small host in a temporary folder, and Parse hands over its
 * folders and variables as plain values, so the environment of the test run plays no part. Tests
 * write the configuration files first and then call Parse, which reads them anew on each call. A
 * failure is expected as text in usage_error, so a test that goes on to use the drives checks that
 * this is empty first.
 */
#include "app/host_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dos_view_setup.h"
#include "support/host_skips.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders first, as an ofstream creates none. Binary mode keeps the line
// ends as given, and the temporary stream is closed at the end of its statement, so the file is
// complete when the next Parse reads it.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A temporary host with a home, a configuration home, a working directory and two DOS folders.
class HostOptionsTest : public ::testing::Test {
  protected:
    HostOptionsTest() {
        for (const fs::path& folder : {home_, work_, dos_, cd_}) {
            fs::create_directories(folder);
        }
    }

    // Left out, drives and path are null and count as variables that are not set. The c_str()
    // pointers refer to members of the fixture, which outlive the call.
    HostOptions Parse(const std::vector<std::string>& arguments, const char* drives = nullptr,
                      const char* path = nullptr) const {
        return ParseHostOptions(arguments, {drives, path, home_string_.c_str(),
                                            config_home_string_.c_str(), work_, conventions_});
    }

    // The declaration order matters: base_ is made from temp_ and the other folders from base_,
    // and members are initialised in the order in which they are declared.
    TempDrive temp_{'C'};
    fs::path base_ = fs::canonical(temp_.Root('C'));
    fs::path home_ = base_ / "home";
    fs::path work_ = base_ / "work";
    fs::path dos_ = base_ / "dos";
    fs::path cd_ = base_ / "cd";
    std::string home_string_ = home_.string();
    // The folder is named but not created by the fixture, so the search has a configuration home
    // to mention and nothing to find in it.
    std::string config_home_string_ = (base_ / "xdg").string();
    // Not constant, because one test switches it to kWindows between two calls of Parse.
    HostConventions conventions_ = HostConventions::kPosix;
};

// Joins the letters in the order of options.drives, so that a comparison with "CE" also checks the
// sorting.
std::string Letters(const HostOptions& options) {
    std::string letters;
    for (const DriveMapping& drive : options.drives) {
        letters += drive.letter;
    }
    return letters;
}

TEST_F(HostOptionsTest, AcceptsTheOptionsAsGetoptLongDoes) {
    const std::string d = dos_.string();
    struct Row {
        std::vector<std::string> arguments;
        std::string letters;
        std::string path;
        ShowMode show;
        bool quiet;
    };
    // Long options may be shortened as far as they stay unique: "--dri" is enough, since --dry-run
    // parts from --drive at the third letter, and "--pat" parts from --partition in the same way.
    // An option given twice behaves by kind: two --drive with different letters add up, and the
    // last --path wins.
    const std::vector<Row> rows = {
        {{"--drive", "c=" + d}, "C", "", ShowMode::kNone, false},
        {{"--drive=C:=" + d, "--path", "C:\\A"}, "C", "C:\\A", ShowMode::kNone, false},
        {{"--dri", "D:=" + d, "--pat=C:\\B", "--q"}, "D", "C:\\B", ShowMode::kNone, true},
        {{"--show", "--drive", "C=" + d}, "C", "", ShowMode::kText, false},
        {{"--sh=json", "--drive", "C=" + d}, "C", "", ShowMode::kJson, false},
        {{"--drive", "C=" + d, "--", "--path"}, "", "", ShowMode::kNone, false},  // an argument
        {{"--drive", "C=" + d, "--drive", "E=" + d, "--path", "X", "--path", "Y"},
         "CE",
         "Y",
         ShowMode::kNone,
         false},
        // The drives by letter, whatever the order given.
        {{"--drive", "E=" + d, "--drive", "c=" + d}, "CE", "", ShowMode::kNone, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const HostOptions options = Parse(row.arguments);
        // Empty letters mark the one row that expects an error. After a bare "--" the word
        // "--path" is no longer an option, and the program takes no other arguments.
        if (row.letters.empty()) {
            EXPECT_EQ(options.usage_error, "unexpected argument '--path'");
            continue;
        }
        EXPECT_EQ(options.usage_error, "");
        EXPECT_EQ(Letters(options), row.letters);
        EXPECT_EQ(options.path_variable, row.path);
        EXPECT_EQ(options.run.show, row.show);
        EXPECT_EQ(options.run.quiet, row.quiet);
    }
    const HostOptions help = Parse({"--he", "--frobnicate"});  // what follows waits for later
    EXPECT_TRUE(help.run.show_help);
    EXPECT_TRUE(Parse({"-h"}).run.show_help);
    EXPECT_TRUE(Parse({"--vers"}).run.show_version);
}

TEST_F(HostOptionsTest, RefusesWrongOptionsNamingTheProblem) {
    const std::string d = dos_.string();
    // A drive that names an existing file is tried as a disk image and not refused as a missing
    // folder. This text holds no file system, which gives the longer message in the table.
    WriteText(dos_ / "file", "not a folder");
    struct Row {
        std::vector<std::string> arguments;
        std::string error;
    };
    // An ambiguous short form lists its candidates in alphabetical order. The value of --show is
    // optional and must be joined by "=", so a separate "json" is a stray argument. Some rows map
    // no drive at all and still expect the error of their own option: wrong keys, values and
    // combinations, or a partition given twice, are reported ahead of the missing drive.
    const std::vector<Row> rows = {
        {{"--drive"}, "--drive needs L=DIR"},
        {{"--drive", "C=" + d, "--path"}, "--path needs a list of DOS directories"},
        {{"--dosbox-conf"}, "--dosbox-conf needs a file"},
        {{"--d", "C=" + d}, "option '--d' is ambiguous: --dosbox-conf, --drive, --dry-run"},
        {{"--s"}, "option '--s' is ambiguous: --screen-dump, --set, --show"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--drives=C=" + d}, "unknown option '--drives'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--show=xml"}, "--show takes no value or =json: '--show=xml'"},
        {{"--show", "json"}, "unexpected argument 'json'"},
        {{"--drive", "C=" + d, "extra"}, "unexpected argument 'extra'"},
        {{"--drive", "CC=" + d},
         "--drive: a drive is mapped as L=DIR or L:=DIR, with a letter A "
         "to Z: 'CC=" +
             d + "'"},
        {{"--drive", "1=" + d},
         "--drive: a drive is mapped as L=DIR or L:=DIR, with a letter A "
         "to Z: '1=" +
             d + "'"},
        {{"--drive", "C="},
         "--drive: a drive is mapped as L=DIR or L:=DIR, with a letter A to Z: "
         "'C='"},
        {{"--drive", "C=" + d + "/missing"},
         "--drive: the folder of drive C: does not exist: " + d + "/missing"},
        {{"--drive", "C=" + d + "/file"},
         "--drive: drive C: " + (dos_ / "file").string() +
             " is no disk image that kelconf can read: neither a FAT file system nor a "
             "partition table"},
        {{"--partition", "C"},
         "--partition: a partition is chosen as L=N or L:=N, with a letter A to Z and N from 0 "
         "to 255: 'C'"},
        {{"--partition", "C=-1"},
         "--partition: a partition is chosen as L=N or L:=N, with a letter A to Z and N from 0 "
         "to 255: 'C=-1'"},
        {{"--partition", "C=1", "--partition", "c:=2"}, "--partition: drive C: is given twice"},
        {{"--drive", "C=" + d, "--partition", "C=1"},
         "--partition: drive C: is the folder " + d + ", which has no partitions"},
        {{"--drive", "C=" + d, "--partition", "D:=1"}, "--partition: drive D: is not mapped"},
        {{"--drive", "C=" + d, "--drive", "c:=" + d}, "--drive: drive C: is given twice"},
        // The keys and values of a script are checked before any drive is looked at.
        {{"--get", "colours.pink"}, "--get colours.pink: no such key"},
        {{"--get", "archivers.zip"},
         "--get archivers.zip: name one of its commands: .extract, .second or .third"},
        {{"--get", "editor", "--get", "editor"}, "--get takes one key"},
        {{"--set", "editor"}, "--set editor: KEY=VALUE is needed"},
        {{"--set", "archivers.zip.file_list=true"},
         "--set archivers.zip.file_list=true: no such key"},
        {{"--set", "archivers..extract=x"},
         "--set archivers..extract=x: an extension has one to three characters"},
        {{"--set", "archivers.€.extract=x"},
         "--set archivers.€.extract=x: the extension holds a character that code page 437 "
         "lacks"},
        {{"--unset", "editor"}, "--unset editor: only archivers.EXT can be unset"},
        {{"--unset", "archivers.zips"},
         "--unset archivers.zips: an extension has one to three characters"},
        {{"--apply", "a.json", "--apply", "b.json"}, "--apply takes one file"},
        {{"--show", "--unset", "archivers.zip"},
         "--show cannot be given with --get, --set, --unset, --apply or --dry-run"},
        {{"--set", "editor=q", "--screen-dump", "f"},
         "--screen-dump cannot be given with --get, --set, --unset, --apply or --dry-run"},
        {{"--get", "editor", "--apply", "-"},
         "--get cannot be given with --set, --unset or --apply"},
        {{"--dry-run", "--quiet"}, "--dry-run needs --get, --set, --unset or --apply"},
        {{"--emulator-dir"}, "--emulator-dir needs a folder"},
        {{"--drive", "C=" + d, "--emulator-dir", d + "/missing"},
         "--emulator-dir: " + d + "/missing does not exist"},
        {{"--drive", "C=" + d, "--emulator-dir=" + d + "/file"},
         "--emulator-dir: " + d + "/file is not a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(Parse(row.arguments).usage_error, row.error);
    }
    // The list is split at semicolons and the empty entry between the two is passed over. The
    // third entry then meets the first, since "c" and "C" are one letter, and the message names
    // the variable in place of an option.
    EXPECT_EQ(Parse({}, ("C=" + d + ";;D=" + d + ";c=" + d).c_str()).usage_error,
              "KELCONF_DRIVES: drive C: is given twice");
}

TEST_F(HostOptionsTest, DrivesFromTheConfigurationsThenDriveOptionsThenTheEnvironment) {
    WriteText(work_ / "first.conf",
              "[autoexec]\nmount c \"" + dos_.string() + "\"\nmount d ../cd -t cdrom\nmount e ~\n");
    // This file lies in work/conf, one level below the working directory, so that ".." shows which
    // of the two a relative folder starts from.
    WriteText(work_ / "conf/second.conf", "[autoexec]\nmount f ..\nimgmount g x.img\n");
    // The variable counts when neither a configuration nor --drive is given, so Y must be absent
    // from the first result and present in the second.
    const std::string env = "Y=" + dos_.string();

    // The --drive stands between the two files on purpose: it replaces the MOUNT of E wherever it
    // appears among the arguments.
    const HostOptions options =
        Parse({"--dosbox-conf", "first.conf", "--drive", "e=" + cd_.string(), "--dosbox-conf",
               (work_ / "conf/second.conf").string()},
              env.c_str());
    ASSERT_EQ(options.usage_error, "");
    ASSERT_EQ(Letters(options), "CDEF");
    EXPECT_EQ(options.drives[0].folder, dos_.string());
    EXPECT_EQ(options.drives[0].from, "first.conf:2");
    EXPECT_EQ(options.drives[1].folder, cd_.string());  // relative to the working directory
    EXPECT_TRUE(options.drives[1].read_only);
    EXPECT_EQ(options.drives[2].folder, cd_.string());  // --drive replaces the MOUNT
    EXPECT_EQ(options.drives[2].from, "--drive");
    EXPECT_FALSE(options.drives[2].read_only);
    // The ".." of second.conf leads from work to base_. Taken from the folder of the file it would
    // have been work itself.
    EXPECT_EQ(options.drives[3].folder, base_.string());
    EXPECT_EQ(options.configuration_files,
              (std::vector<std::string>{"first.conf", (work_ / "conf/second.conf").string()}));
    // The image is likewise looked for in the working directory. Its absence costs a warning and
    // drive G, and the other drives stay mapped.
    EXPECT_EQ(options.warnings,
              (std::vector<std::string>{(work_ / "conf/second.conf").string() +
                                        ":3: IMGMOUNT is skipped: the image of drive G: is no "
                                        "file: " +
                                        (work_ / "x.img").string()}));
    EXPECT_EQ(options.notes.size(), 2u);  // one for each file with a relative folder

    const HostOptions from_environment = Parse({}, env.c_str());
    EXPECT_EQ(Letters(from_environment), "Y");
    EXPECT_EQ(from_environment.drives[0].from, "KELCONF_DRIVES");
}

TEST_F(HostOptionsTest, AConfigurationThatMapsNothingIsAnErrorAndStartsNoSearch) {
    SKIP_ON_WINDOWS_HOST("expects the POSIX host's texts of its errors");
    // A place that the search would look at, with a folder that exists. If the search ran after
    // empty.conf, a drive would be found and the error below would not appear.
    WriteText(work_ / "dosbox.conf", "[autoexec]\nmount c " + dos_.string() + "\n");
    WriteText(work_ / "empty.conf", "[autoexec]\nmount c /no/such/folder\n");
    // The environment offers a drive as well, and it must not step in: once a configuration is
    // named, its lack of drives is the user's to hear about.
    const HostOptions empty =
        Parse({"--dosbox-conf", "empty.conf"}, ("C=" + dos_.string()).c_str());
    EXPECT_EQ(empty.usage_error.rfind("no DOS drive is mapped: the emulator configuration mounts "
                                      "none; map the folder",
                                      0),
              0u);
    // The reason for the failed MOUNT is kept beside the error.
    EXPECT_EQ(empty.warnings.size(), 1u);

    // The first file alone would map a drive. One unreadable file among those named is still
    // enough for an error.
    const HostOptions missing = Parse({"--dosbox-conf", "dosbox.conf", "--dosbox-conf=gone.conf"});
    EXPECT_EQ(missing.usage_error,
              "cannot read the emulator configuration gone.conf: No such file or directory");
    EXPECT_EQ(
        Parse({"--dosbox-conf", work_.string()}).usage_error,
        "cannot read the emulator configuration " + work_.string() + ": it is not a regular file");
}

TEST_F(HostOptionsTest, SearchesTheDefaultPlacesWhenNothingMapsADrive) {
    SKIP_ON_WINDOWS_HOST("the places searched are POSIX paths");
    const fs::path dosbox = home_ / ".dosbox";
    // This file can be read but mounts nothing, so the search moves on. Of the two that are left,
    // 0.74-3 is taken before 0.74, which the letter D proves, as the other file would give C.
    WriteText(dosbox / "dosbox-staging.conf", "[autoexec]\n# nothing mounted\n");
    WriteText(dosbox / "dosbox-0.74-3.conf",
              "[autoexec]\nmount d " + cd_.string() + "\nif exist d:\\x goto y\npath d:\\\n");
    WriteText(dosbox / "dosbox-0.74.conf", "[autoexec]\nmount c " + dos_.string() + "\n");

    const HostOptions found = Parse({"--path=C:\\P"}, ";");  // an empty list maps nothing
    ASSERT_EQ(found.usage_error, "");
    EXPECT_EQ(Letters(found), "D");
    // The file used has a PATH line of its own, "path d:\", and the option overrides it.
    EXPECT_EQ(found.path_variable, "C:\\P");
    const std::string file = (dosbox / "dosbox-0.74-3.conf").string();
    EXPECT_EQ(found.notes, std::vector<std::string>{"using the emulator configuration " + file});
    EXPECT_EQ(found.drives[0].from, file + ":2");
    EXPECT_EQ(found.warnings.size(), 1u);  // of the file used only

    // The dosemu folder becomes drive C when no configuration file supplies a drive. The staging
    // file is still there at this point, and does not count because it mounts nothing.
    fs::create_directories(home_ / ".dosemu/drive_c");
    fs::remove(dosbox / "dosbox-0.74-3.conf");
    fs::remove(dosbox / "dosbox-0.74.conf");
    const HostOptions dosemu = Parse({});
    EXPECT_EQ(Letters(dosemu), "C");
    EXPECT_EQ(dosemu.notes,
              std::vector<std::string>{"drive C: is " + (home_ / ".dosemu/drive_c").string()});

    // The folder is empty, so a plain remove is enough. From here on the search has nothing to
    // offer and must explain itself.
    fs::remove(home_ / ".dosemu/drive_c");
    const std::string nothing = Parse({}).usage_error;
    // The message has to name the places searched, say of a file that was read that it mounts no
    // drive, and give the three ways to map one.
    for (const std::string& part :
         std::vector<std::string>{"no DOS drive is mapped", (work_ / "dosbox.conf").string(),
                                  (home_ / ".dosbox/dosbox-*.conf").string(),
                                  (base_ / "xdg/dosbox-x/dosbox-x*.conf").string(),
                                  (dosbox / "dosbox-staging.conf").string() + " mounts no drive",
                                  "--drive C=DIR", "--dosbox-conf FILE", "KELCONF_DRIVES"}) {
        EXPECT_NE(nothing.find(part), std::string::npos) << part << " in\n" << nothing;
    }
}

// Where the PATH came from is kept, so that a note can name the line or the option to edit.
TEST_F(HostOptionsTest, PathFromTheOptionThenTheConfigurationThenTheEnvironmentAsDosText) {
    // The bytes C3 A9 are a small e with an acute accent in UTF-8. DOS text is in code page 437,
    // where the same letter is the single byte 82, so the expected paths are shorter than the text
    // of the file.
    WriteText(work_ / "path.conf",
              "[autoexec]\nmount c " + dos_.string() + "\nset path=%path%;C:\\CAF\xC3\xA9\necho\n");
    WriteText(work_ / "nopath.conf", "[autoexec]\nmount c " + dos_.string() + "\n");
    struct Row {
        std::vector<std::string> arguments;
        const char* path_variable;
        std::string path;
        PathSource source;
    };
    // The same variable is offered in the first three rows and wins in the third alone, where
    // there is no option and the file has no PATH line. The bytes E2 82 AC are the euro sign,
    // which code page 437 lacks, so it is dropped and "C:\" with the byte 82 remains.
    const std::vector<Row> rows = {
        {{"--dosbox-conf=path.conf", "--path", "C:\\CAF\xC3\xA9"},
         "C:\\ENV",
         "C:\\CAF\x82",
         PathSource::kOption},
        {{"--dosbox-conf=path.conf"}, "C:\\ENV", "Z:\\;C:\\CAF\x82", PathSource::kConfiguration},
        {{"--dosbox-conf=nopath.conf"},
         "C:\\\xC3\xA9\xE2\x82\xAC",
         "C:\\\x82",
         PathSource::kEnvironment},  // no euro
        {{"--dosbox-conf=nopath.conf"}, nullptr, "", PathSource::kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const HostOptions options = Parse(row.arguments, nullptr, row.path_variable);
        EXPECT_EQ(options.path_variable, row.path);
        EXPECT_EQ(options.path_origin.source, row.source);
    }
    const PathOrigin origin = Parse({"--dosbox-conf=path.conf"}).path_origin;
    // The SET is the third line of the file, after the section header and the MOUNT. The "echo"
    // behind it does not become the origin.
    EXPECT_EQ(origin.line.origin, "path.conf:3");
    // The line is kept as the file has it, in UTF-8 and with %path% unexpanded, so that it can be
    // found again in an editor.
    EXPECT_EQ(origin.line.text, "set path=%path%;C:\\CAF\xC3\xA9");
}

TEST_F(HostOptionsTest, TheAutoexecDirectoryCountsOutsideTheDrives) {
    // The folders have mixed case on the host, and the DOS names expected below are in capitals.
    fs::create_directories(dos_ / "KEL");
    fs::create_directories(dos_ / "Work");
    fs::create_directories(cd_ / "GAMES");
    // The directory of D is set while D is not the current drive, so its result can be seen after
    // the change to C.
    WriteText(work_ / "dirs.conf", "[autoexec]\nmount c " + dos_.string() + "\nmount d " +
                                       cd_.string() + "\ncd d:\\games\nc:\ncd \\kel\n");
    // Drive D has no folder GONE. The line must have no effect, while the CD for C after it still
    // counts.
    WriteText(work_ / "gone.conf", "[autoexec]\nmount c " + dos_.string() + "\nmount d " +
                                       cd_.string() + "\nd:\ncd \\gone\ncd c:\\kel\n");
    // No line selects a drive, which leaves the choice to MakeDosView. D is mounted first so that
    // the order of mounting and the order of letters give different answers.
    WriteText(work_ / "nodrive.conf", "[autoexec]\nmount d " + cd_.string() + "\nmount c " +
                                          dos_.string() + "\ncd c:\\kel\ncd d:\\games\n");
    struct Row {
        const char* file;
        fs::path working_directory;
        std::string current;
        std::string other;  // the directory of the drive that is not current
    };
    // In the second row the host working directory lies on drive C, so it gives C:\WORK, and the
    // directories of the autoexec section are set aside for D as well, which is back at its root.
    // In the other rows the working directory is on no mapped drive and the autoexec lines decide.
    const std::vector<Row> rows = {
        {"dirs.conf", work_, "C:\\KEL", "D:\\GAMES"},
        {"dirs.conf", dos_ / "Work", "C:\\WORK", "D:\\"},  // the host working directory wins
        {"gone.conf", work_, "D:\\", "C:\\KEL"},
        {"nodrive.conf", work_, "C:\\KEL", "D:\\GAMES"},  // the lowest drive
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " in " + row.working_directory.string());
        const HostOptions options = Parse({"--dosbox-conf", row.file});
        ASSERT_EQ(options.usage_error, "");
        // The directory given here is independent of work_, which Parse used to find the file.
        // This lets one configuration be viewed from inside and from outside a drive.
        const DosView view = MakeDosView(options, row.working_directory);
        EXPECT_EQ(CurrentDirectory(view), row.current);
        // The first two characters are the bare drive, such as "D:". In DOS this means the current
        // directory of that drive, so expanding it shows where a drive that is not current stands.
        EXPECT_EQ(ExpandPath(view, row.other.substr(0, 2)), row.other);
    }
    const std::vector<DirectoryChange> changes =
        Parse({"--dosbox-conf", "gone.conf"}).directory_changes;  // "cd \\gone" led nowhere
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].line.origin, "gone.conf:6");
    EXPECT_EQ(changes[0].line.text, "cd c:\\kel");
    EXPECT_EQ(changes[0].directory, "C:\\KEL");
}

// The advice names the forms of the host's shells: cmd keeps quotes in a value.
TEST_F(HostOptionsTest, TheAdviceOfNoDriveIsInTheHostsOwnForms) {
    // The fixture starts with no configuration file and no variables, so a call without arguments
    // ends in the advice.
    const std::string posix = Parse({}).usage_error;
    EXPECT_NE(posix.find("--drive C=DIR"), std::string::npos) << posix;
    EXPECT_NE(posix.find("set KELCONF_DRIVES=\"C=DIR;D=DIR\""), std::string::npos) << posix;
    // Parse reads the member on each call, so the same empty host now answers with the Windows
    // forms, whatever system the test runs on.
    conventions_ = HostConventions::kWindows;
    const std::string windows = Parse({}).usage_error;
    EXPECT_NE(windows.find("--drive C=D:\\DOS"), std::string::npos) << windows;
    EXPECT_NE(windows.find("in cmd with: set KELCONF_DRIVES=C=D:\\DOS, and"), std::string::npos);
    EXPECT_NE(windows.find("in PowerShell with: $env:KELCONF_DRIVES = \"C=D:\\DOS\""),
              std::string::npos);
    EXPECT_EQ(windows.find("KELCONF_DRIVES=\""), std::string::npos);
}

// Each host's own places and forms, in lines that fit a terminal of 80 columns.
TEST(UsageText, GivesTheHostsOwnPlacesAndExamples) {
    // Texts that must appear and texts that must not: the second list catches places and path
    // forms of one host that slip into the help of the other.
    struct Row {
        HostConventions conventions;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Row rows[] = {
        {HostConventions::kPosix,
         {"C=/home/u/dos", "$XDG_CONFIG_HOME/dosbox/dosbox-staging.conf", "~/.dosemu/drive_c"},
         {"LOCALAPPDATA", "D:\\"}},
        {HostConventions::kWindows,
         {"C=D:\\Games\\DOS", "%LOCALAPPDATA%\\DOSBox\\dosbox-staging.conf",
          "%LOCALAPPDATA%\\DOSBox\\dosbox-*.conf", "working folder"},
         {"XDG_CONFIG_HOME", "~/", "/home/", "dosemu"}},
    };
    for (const Row& row : rows) {
        // The conventions are passed as an argument, so both texts are checked on every host.
        const std::string text = UsageTextFor(row.conventions);
        SCOPED_TRACE(text);
        for (const std::string& part : row.present) {
            EXPECT_NE(text.find(part), std::string::npos) << part;
        }
        for (const std::string& part : row.absent) {
            EXPECT_EQ(text.find(part), std::string::npos) << part;
        }
        // Walks the text line by line. The length is the distance to the newline, which is not
        // counted, so a line of exactly 80 characters passes; the next line begins one character
        // behind the newline.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
            start = end + 1;
        }
    }
}

}  // namespace
