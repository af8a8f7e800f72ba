/*
 * Checks the report on an installation: how it is gathered from a mapped drive, and how it is
 * written as text and as JSON. ShownDemo writes a demo installation to a temporary drive; a test
 * may then change its files, PATH or current directory before Gather reads them. What is gathered
 * goes to ShowReportText or ShowReportJson, or is examined itself for problems, host names and
 * failures. Tests of the writing alone fill in a ShowReport by hand and need no drive.
 */
#include "app/show_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/show_report_json.h"
#include "app/show_report_text.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"

namespace {

using nlohmann::json;

// The demo installation in C:\KEL, seen from there, as --drive C=ROOT maps it.
struct ShownDemo {
    // Both members are initialised before this body runs, so it can write to the drive and then
    // enter the drive's host folder in the options.
    explicit ShownDemo(const DemoOptions& demo = {}) {
        WriteInstallation(drive, "C:\\KEL", demo);
        options.drives = {{'C', drive.Root('C').string(), false, "--drive"}};
        // The current directory is kept in the drive's view, so KEL is found from there even when
        // a test sets no PATH. A constructor cannot hold a fatal ASSERT, hence EXPECT.
        EXPECT_EQ(ChangeDirectory(drive.view(), "C:\\KEL"), 0);
    }

    // The view is handed over as it stands at the call, so changes made after construction count,
    // and a second call can give another result.
    ShowGathering Gather() {
        return GatherShowReport(options, drive.view());
    }

    std::string Host(std::string_view dos_path) const {
        return drive.Host(dos_path).string();
    }

    TempDrive drive{'C'};
    HostOptions options;
};

// The text with each <C> replaced by the host folder of drive C:.
std::string WithRoot(const ShownDemo& demo, std::string text) {
    const std::string root = demo.drive.Root('C').string();
    for (std::size_t at = text.find("<C>"); at != std::string::npos; at = text.find("<C>", at)) {
        text.replace(at, 3, root);
        // Going on behind the inserted folder keeps the search out of it. A folder name that
        // itself held <C> would otherwise be replaced without end.
        at += root.size();
    }
    return text;
}

TEST(ShowReportText, ShowsEveryPartOfTheDemoInstallation) {
    SKIP_ON_WINDOWS_HOST("the report shows POSIX host paths");
    ShownDemo demo;
    WriteDemoTools(demo.drive.Host("C:\\TOOLS"));  // no problem, and so no section of them
    demo.drive.view().path_variable = "C:\\TOOLS;C:\\KEL";
    const ShowGathering gathering = demo.Gather();
    ASSERT_TRUE(gathering.found) << gathering.message;

    // The whole text is compared, so order, indentation and headings are fixed, down to the blank
    // that ends the editor command. ZIP's third command is empty and gets no line. The second
    // command is called file list for ZIP, which is in file-list mode, but add file for ARJ. The
    // byte 37 is 0x25, or 0010 0101: 4 columns, sort order 2 (size), hidden files shown, and bit 6
    // clear for a directory that is preserved.
    EXPECT_EQ(ShowReportText(gathering.report),
              WithRoot(demo,
                       "Drives\n"
                       "  C: <C> (from --drive)\n"
                       "PATH: C:\\TOOLS;C:\\KEL\n"
                       "Current directory: C:\\KEL\n"
                       "Files\n"
                       "  KEL.COM: C:\\KEL\\KEL.COM (<C>/KEL/KEL.COM)\n"
                       "  MAIN.KEL: C:\\KEL\\MAIN.KEL (<C>/KEL/MAIN.KEL)\n"
                       "  KEL.CFG: C:\\KEL\\KEL.CFG (<C>/KEL/KEL.CFG)\n"
                       "KEL directory: C:\\KEL\\\n"
                       "Editor: C:\\TOOLS\\Q.COM \n"
                       "Colours\n"
                       "  normal text: 30 (yellow on blue)\n"
                       "  selected text: 112 (black on light grey)\n"
                       "  commands on the second line: 48 (black on cyan)\n"
                       "  selected commands on the second line: 15 (white on black)\n"
                       "  bright text: 31 (white on blue)\n"
                       "  window border: 79 (white on red)\n"
                       "  text in a window: 47 (white on green)\n"
                       "  selected text in a window: 116 (red on light grey)\n"
                       "Display options: 37\n"
                       "  sort by: size\n"
                       "  4-column display\n"
                       "  Display hidden files\n"
                       "  Show attributes when in 2-column mode\n"
                       "  Directory on start-up is preserved\n"
                       "Archivers\n"
                       "  ZIP, file-list mode\n"
                       "    extract: C:\\TOOLS\\UNPACK.EXE x filename topath\n"
                       "    file list: C:\\TOOLS\\PACK.EXE a filename @C:\\MAINKEL.DAT\n"
                       "  ARJ\n"
                       "    extract: C:\\TOOLS\\UNPACK.EXE x filename topath\n"
                       "    add file: C:\\TOOLS\\PACK.EXE a filename file\n"
                       "    add directory: C:\\TOOLS\\PACK.EXE a -r filename file\n"));
}

TEST(ShowReportText, AnAttributeIsItsForegroundOnItsBackgroundAndMayBlink) {
    // The low four bits are the foreground, bits 4 to 6 the background, and bit 7 makes the text
    // blink. 0x9F is 1001 1111: foreground 15 is white, background 1 is blue, and it blinks. 0x6E
    // has foreground 14, yellow, on background 6, brown.
    const struct {
        std::uint8_t attribute;
        const char* words;
    } cases[] = {
        {0x07, "light grey on black"},
        {0x1F, "white on blue"},
        {0x9F, "white on blue, blinking"},
        {0x78, "dark grey on light grey"},
        {0xF0, "black on light grey, blinking"},  // the background has no bright colours
        {0x6E, "yellow on brown"},
    };
    for (const auto& c : cases) {
        // Streamed as it is, a std::uint8_t would print as a character, so it is widened to show
        // its number.
        EXPECT_EQ(DescribeTextAttribute(c.attribute), c.words) << int{c.attribute};
    }
}

TEST(ShowReportText, ASortOrderWithoutMeaningIsNamedByItsNumber) {
    ShowReport report;
    report.display_options = 0x4C;  // sort order 6, directory not preserved
    const std::string text = ShowReportText(report);
    // Only the display options are looked for, since the other parts of this report keep their
    // default values.
    EXPECT_NE(text.find("Display options: 76\n"
                        "  sort order 6, which has no meaning\n"
                        "  2-column display\n"
                        "  Don't display hidden files\n"
                        "  Show attributes when in 2-column mode\n"
                        "  Directory on start-up is not preserved\n"),
              std::string::npos)
        << text;
}

TEST(ShowReportJson, HoldsEveryKeyOfTheDemoInstallation) {
    SKIP_ON_WINDOWS_HOST("the report shows POSIX host paths");
    ShownDemo demo;
    WriteDemoTools(demo.drive.Host("C:\\TOOLS"));
    const ShowGathering gathering = demo.Gather();
    ASSERT_TRUE(gathering.found) << gathering.message;

    const json shown = json::parse(ShowReportJson(gathering.report));

    // The host folder goes into the JSON text unescaped. That works for a POSIX path, but the
    // backslashes of a Windows path would be read as escapes.
    EXPECT_EQ(shown["drives"],
              json::parse(R"([{"letter": "C", "folder": ")" + demo.drive.Root('C').string() +
                          R"(", "read_only": false, "from": "--drive"}])"));
    // No PATH is set in this test, and the key is present all the same with an empty string.
    EXPECT_EQ(shown["path"], "");
    EXPECT_EQ(shown["current_directory"], "C:\\KEL");
    for (const char* name : {"KEL.COM", "MAIN.KEL", "KEL.CFG"}) {
        const std::string dos = std::string("C:\\KEL\\") + name;
        EXPECT_EQ(shown["files"][name], (json{{"dos", dos}, {"host", demo.Host(dos)}}));
    }
    // With the three names checked above, this count rules out any further file.
    EXPECT_EQ(shown["files"].size(), 3u);
    EXPECT_EQ(shown["kel_directory"], "C:\\KEL\\");
    EXPECT_EQ(shown["editor"], "C:\\TOOLS\\Q.COM ");
    ASSERT_EQ(shown["colours"].size(), 8u);
    EXPECT_EQ(shown["colours"][0], (json{{"name", "normal text"}, {"value", 0x1E}}));
    EXPECT_EQ(shown["colours"][7], (json{{"name", "selected text in a window"}, {"value", 0x74}}));
    // Here the columns are a number and the sort order a word, next to the undecoded byte in
    // value.
    EXPECT_EQ(shown["display_options"], json::parse(R"({"value": 37, "columns": 4,
        "sort": "size", "time": false, "hidden": true, "preserve_directory": true})"));
    // Each archiver has the same keys whatever its mode: an empty command stays as "", which the
    // text report leaves out, and file_list tells how second is to be understood.
    EXPECT_EQ(shown["archivers"], json::parse(R"([
        {"extension": "ZIP", "extract": "C:\\TOOLS\\UNPACK.EXE x filename topath",
         "second": "C:\\TOOLS\\PACK.EXE a filename @C:\\MAINKEL.DAT", "third": "",
         "file_list": true},
        {"extension": "ARJ", "extract": "C:\\TOOLS\\UNPACK.EXE x filename topath",
         "second": "C:\\TOOLS\\PACK.EXE a filename file",
         "third": "C:\\TOOLS\\PACK.EXE a -r filename file", "file_list": false}])"));
    EXPECT_EQ(shown["problems"], json::array());
    // A key added to the report must be added to this count, and deserves a check of its own
    // above.
    EXPECT_EQ(shown.size(), 10u);
}

// The demo names its editor C:\TOOLS\Q.COM, and its archivers C:\TOOLS\UNPACK.EXE and
// C:\TOOLS\PACK.EXE; it is seen from C:\WORK.
TEST(ShowProblems, NameWhatTheSettingsNameThatDosWouldNotFind) {
    struct Case {
        const char* name;
        std::vector<const char*> tools;  // those of C:\TOOLS
        std::string path;
        std::vector<std::string> problems;
    };
    const std::string pack = "C:\\TOOLS\\PACK.EXE";
    const std::string not_started =
        "the KEL directory C:\\KEL\\ is neither in the PATH nor the current directory, so the "
        "emulator would not start KEL from it";
    // Problems come in the order of the commands, editor first, and a program is reported once for
    // each command that names it: PACK.EXE three times. An entry of the PATH matches the KEL
    // directory whatever its case or last backslash. Z: and D: are not mapped, so nothing is said
    // of them; C:\GONE stands twice in the PATH but is reported once; and Q.COM is a file, so it
    // does not count as a folder.
    const Case cases[] = {
        {"none", {"Q.COM", "UNPACK.EXE", "PACK.EXE"}, "C:\\KEL", {}},
        {"a PATH entry as written, with its last backslash",
         {"Q.COM", "UNPACK.EXE", "PACK.EXE"},
         "c:\\kel\\",
         {}},
        {"programs missing",
         {"UNPACK.EXE"},
         "C:\\KEL",
         {"the program C:\\TOOLS\\Q.COM of the editor command is not found",
          "the program " + pack + " of the ZIP file list command is not found",
          "the program " + pack + " of the ARJ add file command is not found",
          "the program " + pack + " of the ARJ add directory command is not found"}},
        {"folders of the PATH, where a drive not mapped is not judged",
         {"Q.COM", "UNPACK.EXE", "PACK.EXE"},
         "Z:\\;C:\\GONE;C:\\KEL;D:\\NONE;C:\\TOOLS\\Q.COM;C:\\GONE",
         {"the PATH folder C:\\GONE does not exist",
          "the PATH folder C:\\TOOLS\\Q.COM does not exist"}},
        // KEL.COM is found in C:\TOOLS, and it names C:\KEL\MAIN.KEL.
        {"a KEL directory that KEL would not start from",
         {"Q.COM", "UNPACK.EXE", "PACK.EXE", "KEL.COM"},
         "C:\\TOOLS",
         {not_started}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownDemo demo;
        // The list holds C strings. Making a std::string of each lets == compare the text, not the
        // pointers, and lets + join it to the folder.
        for (const std::string tool : c.tools) {
            // KEL.COM must be a true copy, since the search for the installation goes through it.
            // For the others it is enough that the file exists.
            demo.drive.WriteFile("C:\\TOOLS\\" + tool, tool == "KEL.COM"
                                                           ? demo.drive.ReadFile("C:\\KEL\\KEL.COM")
                                                           : std::vector<std::uint8_t>{0xCD, 0x20});
        }
        // The constructor left C:\KEL as the current directory. There the KEL directory would be
        // the current one, and the last case could not arise.
        demo.drive.MakeFolder("C:\\WORK");
        ASSERT_EQ(ChangeDirectory(demo.drive.view(), "C:\\WORK"), 0);
        demo.drive.view().path_variable = c.path;

        const ShowGathering gathering = demo.Gather();

        ASSERT_TRUE(gathering.found) << gathering.message;
        // The lists must be equal, so a problem too many fails as much as one missing or out of
        // order.
        EXPECT_EQ(gathering.report.problems, c.problems);
    }
}

TEST(ShowReportText, EndsWithTheProblemsWhenThereAreAny) {
    ShowReport report;
    report.problems = {"the PATH folder C:\\GONE does not exist",
                       "the program C:\\TOOLS\\Q.COM of the editor command is not found"};
    const std::string text = ShowReportText(report);
    // The Archivers heading is written even when there are none, and the problems follow it
    // directly as the last section.
    const std::string section =
        "Archivers\nProblems\n  the PATH folder C:\\GONE does not exist\n"
        "  the program C:\\TOOLS\\Q.COM of the editor command is not found\n";
    // Without this guard a shorter text would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(text.size(), section.size());
    EXPECT_EQ(text.substr(text.size() - section.size()), section);
}

TEST(ShowReportJson, DecodesTheDisplayOptionsByte) {
    // A sort order with a name is given as that word, one without as a number. 0x5A is 0101 1010:
    // bit 0 clear for 2 columns, 101 in bits 1 to 3 for order 5, time on, hidden off, and bit 6
    // set for a directory not preserved. In 0x88, bit 7 is set and shows in none of the decoded
    // keys.
    const struct {
        std::uint8_t value;
        const char* decoded;
    } cases[] = {
        {0x00, R"({"columns": 2, "sort": "name", "time": false, "hidden": false,
                   "preserve_directory": true})"},
        {0x73, R"({"columns": 4, "sort": "extension", "time": true, "hidden": true,
                   "preserve_directory": false})"},
        {0x07, R"({"columns": 4, "sort": "time", "time": false, "hidden": false,
                   "preserve_directory": true})"},
        {0x88, R"({"columns": 2, "sort": "none", "time": false, "hidden": false,
                   "preserve_directory": true})"},
        {0x5A, R"({"columns": 2, "sort": 5, "time": true, "hidden": false,
                   "preserve_directory": false})"},
        {0x0E, R"({"columns": 2, "sort": 7, "time": false, "hidden": false,
                   "preserve_directory": true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.value});
        ShowReport report;
        report.display_options = c.value;
        json expected = json::parse(c.decoded);
        // The undecoded byte is filled in from the case, so the expected texts above need not
        // repeat it.
        expected["value"] = c.value;
        EXPECT_EQ(json::parse(ShowReportJson(report))["display_options"], expected);
    }
}

// Keywords come back before the code page: 0x9D is the archive name, not a yen sign.
TEST(ShowReport, DosTextIsShownInUtf8FromCodePage437) {
    DemoOptions options;
    // A \x escape runs on as long as hexadecimal digits follow, so the character after each such
    // byte must not be one. Here the full stop ends it.
    options.editor = "C:\\TOOLS\\CAF\x82.COM ";
    options.extensions = {"\x8E"};
    // 0x9D, 0x9E and 0x9F come back as the keywords filename, topath and file. 0x9C is no keyword
    // and goes through the code page to £, which shows that the two steps do not get in each
    // other's way.
    options.command_lines = {"C:\\\x8E\\UNPACK.EXE \x9D \x9E", "C:\\PACK.EXE \x9D \x9F \x9C", ""};
    ShownDemo demo(options);
    // This folder does not exist, which gives the last of the problems below. KEL is still found,
    // through the current directory.
    demo.drive.view().path_variable = "C:\\CAF\x82";
    const ShowGathering gathering = demo.Gather();
    ASSERT_TRUE(gathering.found) << gathering.message;

    const json shown = json::parse(ShowReportJson(gathering.report));
    EXPECT_EQ(shown["editor"], "C:\\TOOLS\\CAFé.COM ");
    EXPECT_EQ(shown["path"], "C:\\CAFé");
    EXPECT_EQ(shown["archivers"], json::parse(R"([{"extension": "Ä",
        "extract": "C:\\Ä\\UNPACK.EXE filename topath", "second": "C:\\PACK.EXE filename file £",
        "third": "", "file_list": true}])"));
    // Problem texts are converted as well, in the program's path and in the extension. The empty
    // third command names no program and so gives no problem.
    EXPECT_EQ(shown["problems"], (json{"the program C:\\TOOLS\\CAFé.COM of the editor command is "
                                       "not found",
                                       "the program C:\\Ä\\UNPACK.EXE of the Ä extract command is "
                                       "not found",
                                       "the program C:\\PACK.EXE of the Ä file list command is not "
                                       "found",
                                       "the PATH folder C:\\CAFé does not exist"}));
    const std::string text = ShowReportText(gathering.report);
    EXPECT_NE(text.find("Editor: C:\\TOOLS\\CAFé.COM \n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Ä, file-list mode\n"), std::string::npos) << text;
}

// Each file is shown by its DOS path and by the host name that it was read through.
TEST(ShowReport, PlacesEachFileByTheHostNamesItWasReadThrough) {
    SKIP_ON_WINDOWS_HOST("names that differ only in case are one name there");
    ShownDemo demo;
    const std::filesystem::path kel = demo.drive.Root('C') / "KEL";
    // The file is renamed before its folder, because the path in kel no longer leads anywhere once
    // KEL has become Kel.
    std::filesystem::rename(kel / "MAIN.KEL", kel / "Main.kel");
    std::filesystem::rename(kel, demo.drive.Root('C') / "Kel");
    const ShowGathering gathering = demo.Gather();
    ASSERT_TRUE(gathering.found) << gathering.message;
    // The files come in the order KEL.COM, MAIN.KEL, KEL.CFG, so index 1 is the main image.
    const PlacedFile& main_image = gathering.report.files[1];
    // The DOS path stays in capitals although both host names have changed. The host text must
    // show the names as they are on the disk.
    EXPECT_EQ(main_image.dos_path, "C:\\KEL\\MAIN.KEL");
    EXPECT_TRUE(main_image.host_text.ends_with("Main.kel")) << main_image.host_text;
    EXPECT_NE(main_image.host_text.find("Kel"), std::string::npos) << main_image.host_text;
    EXPECT_TRUE(gathering.report.files[0].host_text.ends_with("KEL.COM"));
}

// A host folder name need not be UTF-8; the JSON stays valid.
TEST(ShowReportJson, AHostNameThatIsNoUtf8ShowsItsBadBytesReplaced) {
    ShowReport report;
    // In UTF-8 the byte 0xE9 opens a sequence of three, but the string ends after it. It is shown
    // as U+FFFD, whose bytes are EF BF BD.
    report.drives = {{'D', "/mnt/caf\xE9", true, "dosbox.conf:3"}};
    const json shown = json::parse(ShowReportJson(report));
    EXPECT_EQ(shown["drives"][0]["folder"], "/mnt/caf\xEF\xBF\xBD");
    EXPECT_EQ(shown["drives"][0]["read_only"], true);
}

TEST(GatherShowReport, GivesTheMessageOfANormalRunOrTheFailedRead) {
    ShownDemo missing;
    std::filesystem::remove(missing.drive.Host("C:\\KEL\\KEL.CFG"));
    const ShowGathering gathering = missing.Gather();
    EXPECT_FALSE(gathering.found);
    // The message keeps the line breaks of a normal run, while error has the same words on one
    // line without the last break.
    EXPECT_EQ(gathering.message,
              "KEL.CFG not found,\nmust be in the current directory or in C:\\KEL\\\n");
    // A file that is missing is not a failed read: failure stays unset, and message and error tell
    // what happened.
    EXPECT_FALSE(Failed(gathering.failure));
    EXPECT_EQ(gathering.error,
              "KEL.CFG not found, must be in the current directory or in C:\\KEL\\");
    EXPECT_FALSE(gathering.launcher_missing);
    // The report is filled in part even when nothing was found, so the current directory can still
    // be shown.
    EXPECT_EQ(gathering.report.current_directory, "C:\\KEL");

    ShownDemo locked;
    // Taking away the right to write is enough to make the load fail, as long as the view opens
    // files for writing. The test needs a user whom the file's mode binds; root on a POSIX host
    // can write regardless.
    std::filesystem::permissions(locked.drive.Host("C:\\KEL\\MAIN.KEL"),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const ShowGathering refused = locked.Gather();  // the view reads for writing too
    EXPECT_FALSE(refused.found);
    // A refused read is told by its number and location alone, so message and error stay empty.
    // This is the reverse of the missing file above.
    EXPECT_EQ(refused.failure.error_number, 5);
    EXPECT_EQ(refused.failure.location, "0001:0001");
    EXPECT_EQ(refused.message, "");
    EXPECT_EQ(refused.error, "");

    // The same file, still without the right to write, now loads, because the view asks only to
    // read.
    locked.drive.view().reads_only = true;
    EXPECT_TRUE(locked.Gather().found);
}

}  // namespace
