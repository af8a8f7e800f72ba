/*
 * Runs ParseHostOptions against special files that exist on a POSIX host, once named by
 * --dosbox-conf and once found by the search. The fixture builds the files in a temporary folder,
 * and Parse passes that folder's work and home instead of the real ones. Named directly, such a
 * file ends in usage_error; found by the search, it leaves a note and the search goes on to the
 * next place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/host_options.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// What is no configuration to read: a device that never ends, a FIFO that no one writes,
// a sparse file of gigabytes. Each is refused at once, naming it, or passed over with a
// note when the search finds it.
class UnreadableConfigTest : public ::testing::Test {
  protected:
    UnreadableConfigTest() {
        fs::create_directories(work_);
        fs::create_directories(home_);
        fs::create_directories(dos_);
        // Opening a FIFO for reading blocks until a writer comes, so code that opened it before
        // looking at its type would hang the test here.
        EXPECT_EQ(::mkfifo((work_ / "fifo.conf").c_str(), 0600), 0);
        std::ofstream(work_ / "huge.conf").close();
        // 4 shifted by 30 is 4294967296 bytes, 4 GiB, far above the limit of 8 MiB. The wide type
        // keeps the shift from overflowing an int.
        fs::resize_file(work_ / "huge.conf", std::uintmax_t{4} << 30);
    }

    HostOptions Parse(const std::vector<std::string>& arguments) const {
        // The null pointers stand for variables that are not set, so neither drives, a PATH nor a
        // configuration home can come from the environment of the test run.
        return ParseHostOptions(arguments, {nullptr, nullptr, home_string_.c_str(), nullptr, work_,
                                            HostConventions::kPosix});
    }

    TempDrive temp_{'C'};
    // Resolved to its canonical form, so that the paths in the expected messages match even where
    // the temporary folder is reached through a symbolic link.
    fs::path base_ = fs::canonical(temp_.Root('C'));
    fs::path work_ = base_ / "work";
    fs::path home_ = base_ / "home";
    fs::path dos_ = base_ / "dos";
    std::string home_string_ = home_.string();
};

TEST_F(UnreadableConfigTest, ANamedConfigurationThatIsNoFileToReadIsAUsageError) {
    struct Row {
        std::string file;
        std::string problem;
    };
    // A relative name is looked up in work_, yet the message repeats it as it was given.
    const Row rows[] = {
        {"/dev/zero", "it is not a regular file"},
        {"fifo.conf", "it is not a regular file"},
        {"huge.conf", "it is larger than 8 MiB"},
        {work_.string(), "it is not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(Parse({"--dosbox-conf", row.file}).usage_error,
                  "cannot read the emulator configuration " + row.file + ": " + row.problem);
    }
}

TEST_F(UnreadableConfigTest, TheSearchPassesOverWhatIsNoFileToReadWithANote) {
    // The two files get names that the search looks for in the working directory, ahead of the
    // good file in the home. The notes must therefore come in that order, with the file used last.
    fs::rename(work_ / "fifo.conf", work_ / "dosbox.conf");
    fs::rename(work_ / "huge.conf", work_ / "dosbox-x.conf");
    fs::create_directories(home_ / ".dosbox");
    std::ofstream(home_ / ".dosbox/dosbox-staging.conf")
        << "[autoexec]\nmount c " << dos_.string() << "\n";
    const HostOptions options = Parse({});
    ASSERT_EQ(options.usage_error, "");
    ASSERT_EQ(options.drives.size(), 1u);
    EXPECT_EQ(options.notes,
              (std::vector<std::string>{
                  "passed over " + (work_ / "dosbox.conf").string() + ": it is not a regular file",
                  "passed over " + (work_ / "dosbox-x.conf").string() + ": it is larger than 8 MiB",
                  "using the emulator configuration " +
                      (home_ / ".dosbox/dosbox-staging.conf").string()}));
}

}  // namespace
