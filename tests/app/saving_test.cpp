/*
 * Checks what a save reports, and what it leaves in memory and on the drive, when it is refused,
 * fails or succeeds. The scenarios start from a fresh LoadedDemo, then disturb the drive or edit
 * the state before they call SaveInstallation. A refusal is a text about the state or the files,
 * while a failure carries the DOS error number of a file operation; the tests tell the two apart.
 */
#include "app/saving.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/discovery.h"
#include "install/installation_edits.h"
#include "install/main_image.h"
#include "support/installation_fixture.h"

namespace {

// The demo installation in C:\KEL, loaded from there.
struct LoadedDemo {
    // LoadInstallation is given no path, only the drive's view, so the files must be written and
    // the current directory changed before it runs.
    LoadedDemo() {
        WriteInstallation(drive, "C:\\KEL");
        EXPECT_EQ(ChangeDirectory(drive.view(), "C:\\KEL"), 0);
        InstallationLoad load = LoadInstallation(drive.view());
        EXPECT_TRUE(Found(load));
        state = std::move(load.state);
    }

    TempDrive drive{'C'};
    InstallationState state;
};

TEST(SaveInstallation, NamesTheKindOfTheFileThatStoppedIt) {
    LoadedDemo changed;
    changed.drive.WriteFile("C:\\KEL\\MAIN.KEL", "another program's bytes");
    const SaveResult refused = SaveInstallation(changed.drive.view(), changed.state);
    EXPECT_EQ(refused.refusal,
              "Not saved: C:\\KEL\\MAIN.KEL was changed by another program since kelconf read it");
    EXPECT_EQ(refused.failed_file, InstallationFileKind::kMainImage);

    LoadedDemo blocked;
    // A folder named KEL.CFG stands where the command file has to go, so writing it ends in DOS
    // error 5, access denied. KEL.COM must then be absent from C:\NEW, or half an installation
    // would remain there.
    blocked.drive.MakeFolder("C:\\NEW\\KEL.CFG");
    ASSERT_FALSE(Refused(SetDataDirectory(blocked.state, "C:\\NEW")));
    const SaveResult failed = SaveInstallation(blocked.drive.view(), blocked.state);
    EXPECT_EQ(failed.failure.error_number, 5);
    EXPECT_EQ(failed.failed_file, InstallationFileKind::kCommandFile);
    EXPECT_FALSE(blocked.drive.Exists("C:\\NEW\\KEL.COM"));

    LoadedDemo saved;
    const SaveResult done = SaveInstallation(saved.drive.view(), saved.state);
    EXPECT_FALSE(Failed(done.failure));
    EXPECT_EQ(done.refusal, "");
    EXPECT_EQ(done.failed_file, std::nullopt);
    EXPECT_EQ(done.written.size(), 3u);
}

// MAIN.KEL is patched where the state holds it: each way out of a save puts it back.
TEST(SaveInstallation, LeavesTheStateAsTheDialoguesMadeIt) {
    LoadedDemo hidden;
    SetEditorCommand(hidden.state, "config");
    const std::vector<std::uint8_t> edited = hidden.state.main_image.bytes;
    EXPECT_EQ(SaveRefusal(hidden.state),
              "Not saved: config in the editor, directory or colours would hide the settings");
    EXPECT_EQ(SaveInstallation(hidden.drive.view(), hidden.state).refusal,
              SaveRefusal(hidden.state));
    EXPECT_EQ(hidden.state.main_image.bytes, edited);

    LoadedDemo blocked;
    blocked.drive.MakeFolder("C:\\NEW\\KEL.CFG");
    ASSERT_FALSE(Refused(SetDataDirectory(blocked.state, "C:\\NEW")));
    const std::vector<std::uint8_t> loaded = blocked.state.main_image.bytes;
    EXPECT_TRUE(Failed(SaveInstallation(blocked.drive.view(), blocked.state).failure));
    EXPECT_EQ(blocked.state.main_image.bytes, loaded);

    LoadedDemo moved;
    moved.drive.MakeFolder("C:\\NEW");
    ASSERT_FALSE(Refused(SetDataDirectory(moved.state, "C:\\NEW")));
    const std::vector<std::uint8_t> before = moved.state.main_image.bytes;
    ASSERT_FALSE(Failed(SaveInstallation(moved.drive.view(), moved.state).failure));
    EXPECT_EQ(moved.state.main_image.bytes, before);
    MainImage written;
    ASSERT_FALSE(Failed(LoadMainImage(moved.drive.view(), "C:\\NEW\\MAIN.KEL", written).failure));
    EXPECT_EQ(EditorText(written), EditorText(moved.state.main_image));
    // The settings block's position comes from the image read back, and the slot's offset counts
    // from there. Seven characters are compared, the length of C:\NEW\, so the final backslash is
    // included.
    const auto slot = written.bytes.begin() + written.settings_block + kDirectorySlotOffset;
    EXPECT_EQ(std::string(slot, slot + 7), "C:\\NEW\\");
}

}  // namespace
