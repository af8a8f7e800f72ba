/*
 * Checks how single settings are changed, shown and removed in a loaded state, without running the
 * program or saving. The fixture keeps the state twice, once as loaded and once inside an edit;
 * Set and Unset work on the edit and return a refusal or nothing, and Shown reads a value back as
 * text. The last test passes both states to NetResultOf, which tells whether the edits add up to a
 * change.
 */
#include "app/setting_changes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/discovery.h"
#include "app/net_result.h"
#include "support/installation_fixture.h"
#include "support/record_printers.h"

namespace {

// The demo installation in C:\KEL, loaded from C:\WORK with C:\TOOLS (UNPACK.EXE, PACK.EXE,
// Q.COM) and C:\KEL on the PATH.
class SettingChangesTest : public ::testing::Test {
  protected:
    // PATH and the current directory are set before the load, which searches with them. The state
    // is copied to loaded_ before it is moved into the edit; the other way round the copy would be
    // taken from a moved-from state.
    SettingChangesTest() {
        drive_.AddDrive('D');
        WriteInstallation(drive_, "C:\\KEL");
        WriteDemoTools(drive_.Host("C:\\TOOLS"));
        drive_.MakeFolder("C:\\WORK");
        view_ = drive_.view();
        view_.path_variable = "C:\\TOOLS;C:\\KEL";
        EXPECT_EQ(ChangeDirectory(view_, "C:\\WORK"), 0);
        InstallationLoad load = LoadInstallation(view_);
        EXPECT_TRUE(Found(load));
        loaded_ = load.state;
        edit_.state = std::move(load.state);
    }

    // The key is dereferenced unchecked, so tests may pass only keys that ReadSettingKey accepts.
    // The last argument is the origin, written like the option on a command line, and comes back
    // in a refusal.
    std::optional<SettingRefusal> Set(const std::string& key, const std::string& value) {
        return ChangeSetting(edit_, view_, *ReadSettingKey(key).key, value,
                             "--set " + key + "=" + value);
    }
    std::optional<SettingRefusal> Unset(const std::string& key) {
        return UnsetSetting(edit_, *ReadSettingKey(key).key, "--unset " + key);
    }
    // (none) marks a key with no value, such as a command of a missing extension, and keeps it
    // apart from a command that is there but empty.
    std::string Shown(const std::string& key) const {
        return ShownSettingValue(edit_.state, *ReadSettingKey(key).key).value_or("(none)");
    }
    std::string Reason(const std::optional<SettingRefusal>& refusal) const {
        return refusal ? refusal->reason : "";
    }

    TempDrive drive_{'C'};
    DosView view_;
    InstallationState loaded_;
    SettingsEdit edit_;
};

TEST_F(SettingChangesTest, EachValueIsTakenAsTheDialogueTakesItsAnswer) {
    struct Case {
        std::string key;
        std::string value;
        std::string shown;  // after; empty with a refusal
        std::string refusal;
    };
    // Numbers are cut to a byte: 300 becomes 300 - 256 = 44 and -1 becomes 255. A blank before the
    // digits is allowed, one after them is not. In code page 437 the note and the arrow are the
    // characters 0D and 1A, the same bytes as CR and Ctrl-Z, so they are refused with them, while
    // the euro sign has no byte there at all. The NUL case gives its length, since the text would
    // otherwise end before the NUL.
    const Case cases[] = {
        {"colours.normal_text", "$1f", "31", ""},
        {"colours.normal_text", "-1", "255", ""},
        {"colours.normal_text", " 300", "44", ""},
        {"colours.normal_text", "12 ", "", "not a number"},
        {"colours.normal_text", "0x10", "", "not a number"},
        {"display_options.sort", "name", "name", ""},
        {"display_options.value", "$A5", "165", ""},
        {"editor", "q -x", "C:\\TOOLS\\Q.COM -x", ""},
        {"editor", "Q", "C:\\TOOLS\\Q.COM ", ""},
        {"editor", "..\\tools\\q.com  two  blanks", "C:\\TOOLS\\Q.COM  two  blanks", ""},
        {"editor", "nothere", "", "program not found"},
        {"editor", " q", "", "program not found"},
        {"editor", "", "", "an empty value; leave the key out to keep the one in force"},
        {"editor", "q\r", "", "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
        {"editor", "q a\nb", "", "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
        {"editor", "q ♪", "", "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
        {"editor", "q →", "", "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
        {"editor", "q €", "", "holds a character that code page 437 lacks"},
        {"editor", "q ÄÖ", "C:\\TOOLS\\Q.COM ÄÖ", ""},
        {"archivers.zip.extract", "unpack e -y filename", "C:\\TOOLS\\UNPACK.EXE e -y filename",
         ""},
        {"archivers.arj.third", "", "", ""},  // file-list mode
        {"archivers.arj.second", "", "",
         "an empty value; leave the key out to keep the one in force"},
        {"archivers.arj.second", "pack a\x1A", "",
         "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
        {"archivers.arj.second", std::string("pack a\0", 7), "",
         "holds a CR, LF, Ctrl-Z or NUL, which KEL cannot keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.value);
        // Each case runs on the loaded values: the edit is copied here and put back at the end,
        // whether or not the value was taken.
        SettingsEdit before = edit_;
        const std::optional<SettingRefusal> refusal = Set(c.key, c.value);
        EXPECT_EQ(Reason(refusal), c.refusal);
        if (refusal) {
            EXPECT_EQ(refusal->origin, "--set " + c.key + "=" + c.value);
            EXPECT_EQ(edit_.state.main_image.bytes, before.state.main_image.bytes);
            EXPECT_EQ(edit_.state.archiver_entries, before.state.archiver_entries);
        } else {
            EXPECT_EQ(Shown(c.key), c.shown);
        }
        edit_ = before;
    }
}

// Compare first: a value shown as the one in force is not searched, and one that shows as it
// once taken stores nothing; the editor slot's bytes after its NUL stay as they were.
TEST_F(SettingChangesTest, AValueShownAsTheOneInForceChangesNoByte) {
    // With the programs gone, a search would end in "program not found", so an accepted value
    // proves that none took place.
    std::filesystem::remove(drive_.Host("C:\\TOOLS\\UNPACK.EXE"));
    std::filesystem::remove(drive_.Host("C:\\TOOLS\\Q.COM"));
    // The byte lies in the editor slot behind the NUL that ends the text. The J does not show in
    // the value, and its survival tells that the slot was not rewritten.
    const std::size_t after_nul =
        static_cast<std::size_t>(edit_.state.main_image.settings_block) + 40;
    edit_.state.main_image.bytes[after_nul] = 'J';
    const std::vector<std::uint8_t> bytes = edit_.state.main_image.bytes;

    EXPECT_EQ(Set("editor", "C:\\TOOLS\\Q.COM "), std::nullopt);
    EXPECT_EQ(Set("archivers.zip.extract", "C:\\TOOLS\\UNPACK.EXE x filename topath"),
              std::nullopt);
    EXPECT_EQ(Set("colours.normal_text", "30"), std::nullopt);
    EXPECT_EQ(Set("display_options.sort", "size"), std::nullopt);
    EXPECT_EQ(Set("kel_directory", "C:\\KEL\\"), std::nullopt);
    // q is not the text in force, so it is searched and refused; once the tools are back it
    // resolves to the same text and nothing is stored.
    EXPECT_EQ(Reason(Set("editor", "q")), "program not found");

    WriteDemoTools(drive_.Host("C:\\TOOLS"));
    EXPECT_EQ(Set("editor", "q"), std::nullopt);
    EXPECT_EQ(Set("archivers.zip.extract", "unpack x FileName TOPATH"), std::nullopt);
    EXPECT_EQ(edit_.state.main_image.bytes, bytes);
    EXPECT_EQ(edit_.state.archiver_entries, loaded_.archiver_entries);
    EXPECT_EQ(edit_.state.previous_data_directory, "");  // no move

    // A real change writes the slot anew and clears what follows the text, so the J becomes 0.
    EXPECT_EQ(Set("editor", "q -x"), std::nullopt);
    EXPECT_EQ(edit_.state.main_image.bytes[after_nul], 0);
}

TEST_F(SettingChangesTest, ACommandOfAMissingExtensionAddsItAtTheEndAsAddDoes) {
    // A single command is enough to create the entry, even the third. Until extract and second are
    // there the entry counts as unfinished and is reported with the option that created it; the
    // third command may stay out.
    EXPECT_EQ(Set("archivers.rar.third", "pack a -r filename file"), std::nullopt);
    EXPECT_EQ(Shown("archivers.RAR.extract"), "");
    ASSERT_EQ(UnfinishedArchivers(edit_).size(), 1u);
    EXPECT_EQ(UnfinishedArchivers(edit_)[0].origin,
              "--set archivers.rar.third=pack a -r filename file");
    EXPECT_EQ(UnfinishedArchivers(edit_)[0].reason,
              "archivers.RAR is new, and needs its extract and second");
    EXPECT_EQ(Set("archivers.Rar.extract", "unpack x filename"), std::nullopt);
    EXPECT_EQ(UnfinishedArchivers(edit_)[0].reason, "archivers.RAR is new, and needs its second");
    EXPECT_EQ(Set("archivers.RAR.second", "pack a filename file"), std::nullopt);
    EXPECT_TRUE(UnfinishedArchivers(edit_).empty());
    EXPECT_EQ(edit_.state.extension_table.last_index, 2);
    EXPECT_EQ(Shown("archivers.rar.third"), "C:\\TOOLS\\PACK.EXE a -r filename file");

    // Deleted again, it asks for nothing more.
    EXPECT_EQ(Set("archivers.lzh.extract", "unpack x filename"), std::nullopt);
    EXPECT_EQ(Unset("archivers.lzh"), std::nullopt);
    EXPECT_TRUE(UnfinishedArchivers(edit_).empty());
    EXPECT_EQ(Reason(Unset("archivers.lzh")), "no such extension");
    // A value refused adds nothing.
    EXPECT_EQ(Reason(Set("archivers.cab.extract", "nothere")), "program not found");
    EXPECT_EQ(Shown("archivers.cab.extract"), "(none)");
}

TEST_F(SettingChangesTest, TheTableHoldsOneToTenExtensions) {
    // Eight new entries join ZIP and ARJ and make ten; an entry counts towards the limit even with
    // its extract command alone.
    for (const char* extension : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        ASSERT_EQ(Set(std::string("archivers.") + extension + ".extract", "unpack"), std::nullopt);
    }
    EXPECT_EQ(Reason(Set("archivers.x.extract", "unpack")),
              "Ten extensions are present, no more can be added");
    for (const char* extension : {"a", "b", "c", "d", "e", "f", "g", "h", "zip"}) {
        ASSERT_EQ(Unset(std::string("archivers.") + extension), std::nullopt);
    }
    EXPECT_EQ(Reason(Unset("archivers.arj")), "Only one extension is left, it cannot be deleted");
    EXPECT_EQ(Shown("archivers.arj.extract"), "C:\\TOOLS\\UNPACK.EXE x filename topath");
}

TEST_F(SettingChangesTest, AKelDirectoryIsTestedAndStoredAsTheDialogueDoes) {
    drive_.MakeFolder("C:\\NEW");
    drive_.WriteFile("C:\\NEW\\ED.COM", "\xCD\x20");

    EXPECT_EQ(Set("kel_directory", "c:\\new"), std::nullopt);
    EXPECT_EQ(Shown("kel_directory"), "c:\\new\\");  // as typed, with its backslash
    EXPECT_EQ(edit_.state.previous_data_directory, "C:\\KEL\\");
    EXPECT_EQ(edit_.directory_to_make, "");
    // The test changed into it, so a program there is found from now on.
    EXPECT_EQ(Set("editor", "ed"), std::nullopt);
    EXPECT_EQ(Shown("editor"), "C:\\NEW\\ED.COM ");

    // One that does not exist is to be made by saving, from its full path; nothing is made.
    EXPECT_EQ(Set("kel_directory", "..\\MADE"), std::nullopt);
    EXPECT_EQ(Shown("kel_directory"), "C:\\MADE\\");
    EXPECT_EQ(edit_.directory_to_make, "C:\\MADE");
    EXPECT_EQ(edit_.directory_origin, "--set kel_directory=..\\MADE");
    EXPECT_FALSE(drive_.Exists("C:\\MADE"));
    // Choosing a folder that exists cancels the one still to be made.
    EXPECT_EQ(Set("kel_directory", "C:\\NEW\\"), std::nullopt);
    EXPECT_EQ(edit_.directory_to_make, "");

    // The length is 3 + 67 = 70 characters, and 71 with the closing backslash, the most that is
    // allowed. One X more is too long.
    const std::string longest = "C:\\" + std::string(67, 'L');
    const struct {
        std::string value;
        std::string refusal;
    } refused[] = {
        {"C:\\NO\\SUCH", "no such directory, and it cannot be made"},
        {"C:\\KEL\\KEL.COM", "no such directory, and it cannot be made"},
        {"Q:\\", "no such directory, and it cannot be made"},
        {longest + "X",
         "The directory of KEL can have at most 71 characters, its last \\ included"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Reason(Set("kel_directory", c.value)), c.refusal);
        EXPECT_EQ(Shown("kel_directory"), "C:\\NEW\\");
    }
}

TEST_F(SettingChangesTest, ADirectoryOnAReadOnlyDriveCannotBeMade) {
    // The mapping is copied out, changed and mapped again, so D: merely becomes read-only and its
    // other values stay.
    DriveMapping cd = view_.drives['D' - 'A'].mapping;
    cd.read_only = true;
    MapDrive(view_, cd);
    EXPECT_EQ(Reason(Set("kel_directory", "D:\\KEL")), "no such directory, and it cannot be made");
    EXPECT_EQ(Set("kel_directory", "D:\\"), std::nullopt);  // one that exists is no obstacle
}

TEST_F(SettingChangesTest, TheNetResultKeepsTheLoadedBytesOfWhatShowsAsItDid) {
    // The J goes into the loaded state and, by the copy, into the edit. Setting the editor clears
    // it in the edit, so the bytes differ although the text ends up the same.
    const std::size_t after_nul = static_cast<std::size_t>(loaded_.main_image.settings_block) + 40;
    loaded_.main_image.bytes[after_nul] = 'J';
    edit_.state = loaded_;

    ASSERT_EQ(Set("editor", "q -x"), std::nullopt);
    ASSERT_EQ(Set("colours.normal_text", "1"), std::nullopt);
    ASSERT_EQ(Set("kel_directory", "C:\\TOOLS"), std::nullopt);
    ASSERT_EQ(Set("archivers.zip.extract", "unpack e filename"), std::nullopt);
    ASSERT_EQ(Set("editor", "q"), std::nullopt);
    ASSERT_EQ(Set("colours.normal_text", "30"), std::nullopt);
    ASSERT_EQ(Set("kel_directory", "C:\\KEL\\"), std::nullopt);
    ASSERT_EQ(Set("archivers.zip.extract", "unpack x filename topath"), std::nullopt);
    // After the settings have been put back, the net result must take its bytes from the loaded
    // state, J included, and report no move.
    NetResult net = NetResultOf(loaded_, edit_.state);
    EXPECT_FALSE(net.changed);
    EXPECT_EQ(net.state.main_image.bytes, loaded_.main_image.bytes);
    EXPECT_EQ(net.state.previous_data_directory, "");

    ASSERT_EQ(Set("colours.bright_text", "2"), std::nullopt);
    ASSERT_EQ(Set("archivers.rar.extract", "unpack"), std::nullopt);
    ASSERT_EQ(Set("archivers.rar.second", "pack"), std::nullopt);
    net = NetResultOf(loaded_, edit_.state);
    EXPECT_TRUE(net.changed);
    std::vector<std::uint8_t> expected = loaded_.main_image.bytes;
    // The bright text colour is byte 7 of the image. It is the sole byte expected to differ: the
    // new RAR entry is checked through the extension table and the archiver entries instead.
    expected[7] = 2;
    EXPECT_EQ(net.state.main_image.bytes, expected);  // the editor slot keeps its J
    EXPECT_EQ(net.state.extension_table.last_index, 2);
    EXPECT_EQ(net.state.archiver_entries[0], loaded_.archiver_entries[0]);
    EXPECT_EQ(net.state.archiver_entries[2].extract_command, "C:\\TOOLS\\UNPACK.EXE ");
}

}  // namespace
