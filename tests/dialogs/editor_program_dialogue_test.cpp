/*
 * Feeds typed lines to EditorProgramDialogue and checks both what the console shows and which
 * bytes of the main image in memory change. The fixture sets up a drive with two programs on PATH
 * and a demo image. A test may overwrite the editor slot first, then runs the dialogue and
 * compares the transcript, the slot or the whole image. Image and drive last for one test, so
 * later runs in a test see what earlier ones stored.
 */
#include "dialogs/editor_program_dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "support/temp_drive.h"
#include "support/typed_console.h"

namespace {

// Offset of the settings in the image. The editor slot takes bytes 1000 to 1079 and the directory
// slot follows at 1080 to 1159.
constexpr int kSettingsBlock = 1000;

// Q.COM and UNPACK.EXE in C:\TOOLS, which PATH names; the current directory is C:\WORK.
class EditorProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        drive.MakeFolder("C:\\WORK");
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);
        drive.view().path_variable = "C:\\TOOLS";
        DemoOptions options;
        // The builder and the state must be given the same offset, or the dialogue would look for
        // the slot where the builder did not put it.
        options.settings_block = kSettingsBlock;
        state.main_image.bytes = MakeDemoMainImage(options);
        state.main_image.settings_block = kSettingsBlock;
    }

    // Overwrites only as many bytes as it is given, so a shorter text leaves the old tail of the
    // slot in place. More than 80 bytes would run into the directory slot.
    void PutEditorSlot(const std::vector<std::uint8_t>& slot) {
        std::copy(slot.begin(), slot.end(), state.main_image.bytes.begin() + kSettingsBlock);
    }

    // Returns all 80 bytes, NULs included, so that a test also sees what lies behind the text.
    std::string EditorSlotBytes() const {
        const auto first = state.main_image.bytes.begin() + kSettingsBlock;
        return std::string(first, first + 80);
    }

    std::string Run(const std::string& typed) {
        TypedConsole typed_console(typed);
        EditorProgramDialogue(typed_console.console, drive.view(), state);
        return typed_console.Transcript();
    }

    TempDrive drive{'C'};
    InstallationState state;
};

TEST_F(EditorProgram, AnEmptyAnswerKeepsTheSlotByteForByte) {
    const std::vector<std::uint8_t> before = state.main_image.bytes;
    EXPECT_EQ(Run("\n"), R"(Warning!! If you are not using Q.COM as an editor you are not able to
view the archiving files!
Current editor is: C:\TOOLS\Q.COM 
Give the new editor:[C:\TOOLS\Q.COM ]

)");
    EXPECT_EQ(state.main_image.bytes, before);
}

TEST_F(EditorProgram, StoresTheFoundProgramABlankAndClearsTheRestOfTheSlot) {
    // With no NUL anywhere in the slot, any byte the dialogue failed to clear would still show as
    // an x.
    PutEditorSlot(std::vector<std::uint8_t>(80, 'x'));
    const std::vector<std::uint8_t> before = state.main_image.bytes;

    const std::string transcript = Run("qq\nq\n");

    EXPECT_EQ(transcript, R"(Warning!! If you are not using Q.COM as an editor you are not able to
view the archiving files!
Current editor is: )" + std::string(79, 'x') +
                              "\nGive the new editor:[" + std::string(79, 'x') + R"(]
qq
Program not found, try again
q
)");
    // The command is 15 characters with its closing blank, so 65 NULs must fill the rest.
    std::string stored = "C:\\TOOLS\\Q.COM ";
    stored.resize(80, '\0');
    EXPECT_EQ(EditorSlotBytes(), stored);
    // No old text stays behind the NUL; nothing else changes.
    std::vector<std::uint8_t> expected = before;
    std::copy(stored.begin(), stored.end(), expected.begin() + kSettingsBlock);
    EXPECT_EQ(state.main_image.bytes, expected);
    EXPECT_EQ(EditorText(state.main_image), "C:\\TOOLS\\Q.COM ");
}

TEST_F(EditorProgram, ShowsTheSlotUpToItsNul) {
    struct Case {
        const char* name;
        std::string slot;
        std::string shown;
    };
    const std::string seventy_nine(79, 'E');
    const Case cases[] = {
        {"empty slot", std::string(1, '\0') + "C:\\OLD.EXE", ""},
        {"79 characters", seventy_nine + std::string(1, '\0'), seventy_nine},
        {"no NUL in the 80 bytes", seventy_nine + "Z", seventy_nine},
        {"old text behind the NUL", "C:\\Q.COM " + std::string(1, '\0') + "OLD", "C:\\Q.COM "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth case writes 13 bytes over the 80 of the third, so behind its NUL lie both OLD
        // and leftover E's, and neither may be shown.
        PutEditorSlot(std::vector<std::uint8_t>(c.slot.begin(), c.slot.end()));
        EXPECT_EQ(Run("\n"),
                  "Warning!! If you are not using Q.COM as an editor you are not able to\n"
                  "view the archiving files!\n"
                  "Current editor is: " +
                      c.shown + "\nGive the new editor:[" + c.shown + "]\n\n");
    }
}

TEST_F(EditorProgram, CutsALongCommandTo79CharactersWithTheNulInTheLastByte) {
    const std::string arguments(100, 'a');
    const std::vector<std::uint8_t> directory_slot(
        state.main_image.bytes.begin() + kSettingsBlock + 80,
        state.main_image.bytes.begin() + kSettingsBlock + 160);

    Run("unpack " + arguments + "\n");

    // The path and its blank take 20 characters, so 59 of the 100 a's fit before the NUL at byte
    // 79.
    const std::string command = "C:\\TOOLS\\UNPACK.EXE " + arguments;
    EXPECT_EQ(EditorSlotBytes(), command.substr(0, 79) + std::string(1, '\0'));
    const std::vector<std::uint8_t> directory_after(
        state.main_image.bytes.begin() + kSettingsBlock + 80,
        state.main_image.bytes.begin() + kSettingsBlock + 160);
    // The directory slot starts right behind that NUL, so a command stored uncut would show here
    // first.
    EXPECT_EQ(directory_after, directory_slot);
}

}  // namespace
