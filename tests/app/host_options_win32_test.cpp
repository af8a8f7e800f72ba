/*
 * Checks how ParseHostOptions separates a DOS drive letter from a host folder that itself begins
 * with a letter and a colon. The fixture creates two real folders below a temporary root, and the
 * tests hand their paths over as --drive arguments, as the drives variable or inside an emulator
 * configuration file. Each test then compares the parsed drives, or the exact usage error, with
 * those same paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/host_options.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Host folders as Windows writes them, with a drive letter and backslashes.
class WindowsDrivesTest : public ::testing::Test {
  protected:
    WindowsDrivesTest() {
        fs::create_directories(dos_);
        fs::create_directories(cd_);
    }

    HostOptions Parse(const std::vector<std::string>& arguments,
                      const char* drives = nullptr) const {
        return ParseHostOptions(
            arguments, {drives, nullptr, nullptr, nullptr, base_, HostConventions::kWindows});
    }

    TempDrive temp_{'C'};
    // Members initialise in declaration order, so temp_ must stay above base_, and base_ above the
    // two folders derived from it; fs::canonical throws for a path that does not exist.
    fs::path base_ = fs::canonical(temp_.Root('C'));
    fs::path dos_ = base_ / "Games" / "DOS";
    fs::path cd_ = base_ / "CD";
};

TEST_F(WindowsDrivesTest, TheDriveLetterOfAHostFolderIsPartOfTheFolder) {
    ASSERT_EQ(dos_.string()[1], ':');
    const std::string dos = dos_.string();
    const std::string cd = cd_.string();
    struct Row {
        std::vector<std::string> arguments;
        std::string drives_variable;
    };
    // The rows mix L= with L:=, lower-case letters, empty list entries and a trailing backslash;
    // all must yield the same two drives.
    const Row rows[] = {
        {{"--drive", "C=" + dos, "--drive", "d:=" + cd}, ""},
        {{"--drive=C:=" + dos, "--drive=D=" + cd}, ""},
        {{}, "C=" + dos + ";D=" + cd},
        {{}, ";c:=" + dos + ";;D=" + cd + "\\;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drives_variable);
        // An empty string stands for an unset variable and is passed as null.
        const HostOptions options = Parse(
            row.arguments, row.drives_variable.empty() ? nullptr : row.drives_variable.c_str());
        ASSERT_EQ(options.usage_error, "");
        ASSERT_EQ(options.drives.size(), 2u);
        EXPECT_EQ(options.drives[0].letter, 'C');
        EXPECT_EQ(fs::path(options.drives[0].folder), dos_);
        EXPECT_EQ(options.drives[1].letter, 'D');
        EXPECT_EQ(fs::path(options.drives[1].folder), cd_);
    }
}

TEST_F(WindowsDrivesTest, AFolderWithoutItsLetterOfTheDosDriveIsRefused) {
    EXPECT_EQ(Parse({"--drive", dos_.string()}).usage_error,
              "--drive: a drive is mapped as L=DIR or L:=DIR, with a letter A to Z: '" +
                  dos_.string() + "'");
    const std::string missing = (base_ / "None").string();
    EXPECT_EQ(Parse({}, ("C=" + missing).c_str()).usage_error,
              "KELCONF_DRIVES: the folder of drive C: does not exist: " + missing);
}

TEST_F(WindowsDrivesTest, AnEmulatorConfigurationMountsWindowsFolders) {
    const fs::path conf = base_ / "dosbox-staging.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Parse reads it.
    std::ofstream(conf) << "[autoexec]\r\nmount c \"" << dos_.string() << "\"\r\nmount d "
                        << cd_.string() << " -t cdrom\r\nc:\r\n";
    const HostOptions options = Parse({"--dosbox-conf", conf.string()});
    ASSERT_EQ(options.usage_error, "");
    ASSERT_EQ(options.drives.size(), 2u);
    EXPECT_EQ(fs::path(options.drives[0].folder), dos_);
    EXPECT_FALSE(options.drives[0].read_only);
    EXPECT_EQ(fs::path(options.drives[1].folder), cd_);
    EXPECT_TRUE(options.drives[1].read_only);
    EXPECT_EQ(options.configured_drive, 'C');
}

}  // namespace
