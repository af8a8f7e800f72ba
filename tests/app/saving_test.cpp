#include "app/saving.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/discovery.h"
#include "install/installation_edits.h"
#include "support/installation_fixture.h"

namespace {

// The demo installation in C:\KEL, loaded from there.
struct LoadedDemo {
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

}  // namespace
