/*
 * Checks the dotted keys that name a setting, the values shown for them, and the change of the
 * display options byte by a named option. Keys are read from text into a kind with a colour index
 * or an archiver slot and command, or refused with an error. The keys that are read then look up
 * values in a loaded demo state, which the test alters through SetDisplayOptions. The last test
 * needs no installation: it gives a byte, a kind and a text to DisplayOptionsWith and compares the
 * resulting byte.
 */
#include "app/settings_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/discovery.h"
#include "app/display_option_values.h"
#include "install/installation_edits.h"
#include "support/installation_fixture.h"

namespace {

// The demo installation as loaded: colours 30 and on, display options 37 (0x25), ZIP in
// file-list mode and ARJ with its three commands.
InstallationState DemoState() {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    // This is a copy of the drive's view, so the PATH set here stays out of the drive's own.
    DosView view = drive.view();
    view.path_variable = "C:\\KEL";
    InstallationLoad load = LoadInstallation(view);
    // A fatal ASSERT needs a function that returns void, so a failed load is reported here and the
    // state is returned all the same.
    EXPECT_TRUE(Found(load));
    return load.state;
}

// Built from the whole range, so that the blanks that pad a short extension stay in and the tests
// can compare them.
std::string ExtensionOf(const SettingKey& key) {
    return std::string(key.extension.begin(), key.extension.end());
}

TEST(SettingKeys, NameWhatTheReportShows) {
    struct Case {
        const char* text;
        SettingKind kind;
        std::size_t colour;
        const char* extension;  // the slot, for the archiver keys
        ArchiverCommand command;
    };
    // A colour's key has underscores for the blanks of its name. An extension may be written in
    // small letters and fills a slot of four characters, so zip gives "ZIP ". Raising takes 0x20
    // from the code page 437 byte, and not for letters alone: { is 0x7B and gives 0x5B, which is
    // [, and ä is 0x84 and gives 0x64, which is d.
    const Case cases[] = {
        {"editor", SettingKind::kEditor, 0, "", ArchiverCommand::kExtract},
        {"kel_directory", SettingKind::kKelDirectory, 0, "", ArchiverCommand::kExtract},
        {"colours.normal_text", SettingKind::kColour, 0, "", ArchiverCommand::kExtract},
        {"colours.selected_commands_on_the_second_line", SettingKind::kColour, 3, "",
         ArchiverCommand::kExtract},
        {"colours.selected_text_in_a_window", SettingKind::kColour, 7, "",
         ArchiverCommand::kExtract},
        {"display_options.value", SettingKind::kDisplayValue, 0, "", ArchiverCommand::kExtract},
        {"display_options.preserve_directory", SettingKind::kPreserveDirectory, 0, "",
         ArchiverCommand::kExtract},
        {"archivers.zip.extract", SettingKind::kArchiverCommand, 0, "ZIP ",
         ArchiverCommand::kExtract},
        {"archivers.A.third", SettingKind::kArchiverCommand, 0, "A   ", ArchiverCommand::kThird},
        {"archivers.{ä.second", SettingKind::kArchiverCommand, 0, "[d  ",  // 0x84 less 0x20
         ArchiverCommand::kSecond},
        {"archivers.Rar", SettingKind::kArchiver, 0, "RAR ", ArchiverCommand::kExtract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyReading reading = ReadSettingKey(c.text);
        // The lines below dereference the key, so a refusal must end the test here.
        ASSERT_TRUE(reading.key) << reading.error;
        EXPECT_EQ(reading.key->kind, c.kind);
        // This is compared for the other kinds too, so their colour must be 0.
        EXPECT_EQ(reading.key->colour, c.colour);
        // An empty extension marks a case that is no archiver key, whose slot and command are not
        // compared. archivers.Rar names no command, yet its command must still read as kExtract.
        if (std::string(c.extension).empty()) {
            continue;
        }
        EXPECT_EQ(ExtensionOf(*reading.key), c.extension);
        EXPECT_EQ(reading.key->command, c.command);
    }
}

TEST(SettingKeys, RefuseWhatNamesNoSetting) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Only the extension may vary in case: Editor and EXTRACT are refused. A group such as colours
    // is no setting by itself, and neither is a path that goes on after a full key. The length is
    // checked in characters, so both an empty extension and the four of zips fail.
    const Case cases[] = {
        {"Editor", "no such key"},
        {"colours", "no such key"},
        {"colours.normal text", "no such key"},
        {"colours.normal_text.value", "no such key"},
        {"display_options", "no such key"},
        {"display_options.bit7", "no such key"},
        {"archivers.zip.file_list", "no such key"},
        {"archivers.zip.EXTRACT", "no such key"},
        {"archivers.", "an extension has one to three characters"},
        {"archivers..third", "an extension has one to three characters"},
        {"archivers.zips.extract", "an extension has one to three characters"},
        {"archivers.z€", "the extension holds a character that code page 437 lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KeyReading reading = ReadSettingKey(c.text);
        EXPECT_FALSE(reading.key);
        EXPECT_EQ(reading.error, c.error);
    }
}

TEST(SettingKeys, ShowTheValueInForceAsTheReportDoes) {
    InstallationState state = DemoState();
    // 0xCC is 1100 1100 in bits. Bit 0 is clear, for 2 columns; bits 1 to 3 hold 110, which is 6;
    // bits 4 and 5 are clear, so time and hidden are false; bit 6 is set, so the directory is not
    // preserved.
    SetDisplayOptions(state, 0xCC);  // sort order 6, which has no name; bit 7 set
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"editor", "C:\\TOOLS\\Q.COM "},
        {"kel_directory", "C:\\KEL\\"},
        {"colours.normal_text", "30"},
        {"colours.selected_text_in_a_window", "116"},
        {"display_options.value", "204"},
        {"display_options.columns", "2"},
        {"display_options.sort", "6"},
        {"display_options.time", "false"},
        {"display_options.hidden", "false"},
        {"display_options.preserve_directory", "false"},
        {"archivers.zip.extract", "C:\\TOOLS\\UNPACK.EXE x filename topath"},
        {"archivers.ZIP.third", ""},
        {"archivers.arj.third", "C:\\TOOLS\\PACK.EXE a -r filename file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ShownSettingValue(state, *ReadSettingKey(c.key).key),
                  std::optional<std::string>(c.shown));
    }
    // ZIP has a slot whose third command is empty and shows as "", while RAR has no slot in the
    // demo and so has no value at all.
    EXPECT_EQ(ShownSettingValue(state, *ReadSettingKey("archivers.rar.extract").key), std::nullopt);
    SetDisplayOptions(state, 0x25);
    EXPECT_EQ(ShownSettingValue(state, *ReadSettingKey("display_options.sort").key), "size");
    EXPECT_EQ(ShownSettingValue(state, *ReadSettingKey("display_options.columns").key), "4");
}

TEST(DisplayOptionValues, ANamedOptionChangesItsOwnBitsAndKeepsEveryOther) {
    struct Case {
        SettingKind kind;
        const char* value;
        std::uint8_t in_force;
        int after;  // -1: refused
    };
    // Columns take bit 0, the sort order bits 1 to 3, time bit 4, hidden bit 5 and
    // preserve_directory bit 6, inverted. Sorting by Time is order 3, so 0x01 becomes 0x01 + 3 * 2
    // = 0x07. Words match in either case, but " 4" with its blank does not. The whole value may be
    // decimal or, after $, hexadecimal, and must fit in a byte.
    const Case cases[] = {
        {SettingKind::kColumns, "2", 0xA5, 0xA4},  // bit 7 stays
        {SettingKind::kColumns, "4", 0x24, 0x25},
        {SettingKind::kColumns, "3", 0x25, -1},
        {SettingKind::kColumns, " 4", 0x25, -1},
        {SettingKind::kSort, "name", 0xA5, 0xA1},
        {SettingKind::kSort, "Time", 0x01, 0x07},
        {SettingKind::kSort, "NONE", 0x00, 0x08},
        {SettingKind::kSort, "7", 0x81, 0x8F},
        {SettingKind::kSort, "07", 0x00, 0x0E},
        {SettingKind::kSort, "8", 0x00, -1},
        {SettingKind::kSort, "sized", 0x00, -1},
        {SettingKind::kTime, "true", 0x80, 0x90},
        {SettingKind::kTime, "N", 0x90, 0x80},
        {SettingKind::kHidden, "Yes", 0x00, 0x20},
        {SettingKind::kHidden, "0", 0x20, 0x00},
        {SettingKind::kHidden, "on", 0x20, -1},
        {SettingKind::kPreserveDirectory, "y", 0xC0, 0x80},  // the bit says "not preserved"
        {SettingKind::kPreserveDirectory, "false", 0x00, 0x40},
        {SettingKind::kDisplayValue, "165", 0x00, 0xA5},
        {SettingKind::kDisplayValue, "$FF", 0x00, 0xFF},
        {SettingKind::kDisplayValue, "256", 0x00, -1},
        {SettingKind::kDisplayValue, "-1", 0x00, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DisplayOptionsValue taken = DisplayOptionsWith(c.in_force, c.kind, c.value);
        if (c.after < 0) {
            EXPECT_FALSE(taken.display_options);
            // A refusal has to say something, but its wording is left open here.
            EXPECT_NE(taken.refusal, "");
        } else {
            // Comparing optionals makes an unexpected refusal a plain mismatch, with nothing
            // dereferenced.
            EXPECT_EQ(taken.display_options, std::optional<std::uint8_t>(c.after));
        }
    }
}

}  // namespace
