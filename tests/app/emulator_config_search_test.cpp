/*
 * Checks where emulator configurations are looked for when none is named, and in which order they
 * are returned. Each test creates files below a temporary folder, adjusts the shared set of places
 * and compares the candidates found with a list in order. A second function gives the same places
 * as text, with patterns, whether or not files exist there. The last test covers the version
 * comparison that explains the order within one folder.
 */
#include "app/emulator_config_search.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/host_skips.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Writes just a section header: these tests look at which files are found, not at what they mount.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[autoexec]\n";
}

// Turns candidates into short texts relative to the base, with forward slashes on every host. For
// example, base/home/.dosemu/drive_c becomes "home/.dosemu/drive_c (drive)", the suffix marking a
// candidate that is a drive's folder and not a configuration file.
std::vector<std::string> Paths(const std::vector<ConfigCandidate>& candidates,
                               const fs::path& base) {
    std::vector<std::string> paths;
    for (const ConfigCandidate& candidate : candidates) {
        paths.push_back(candidate.path.lexically_relative(base).generic_string() +
                        (candidate.drive_folder ? " (drive)" : ""));
    }
    return paths;
}

class DefaultConfigSearch : public ::testing::Test {
  protected:
    TempDrive temp_{'C'};
    fs::path base_ = temp_.Root('C');
    // Depends on base_, so it must stay declared after it. The last place, the host's settings
    // folder, starts empty and is filled in by one test. None of these folders exists until a test
    // creates something in it.
    ConfigPlaces places_{base_ / "work", (base_ / "home").string(), (base_ / "xdg").string(), ""};
};

TEST_F(DefaultConfigSearch, TriesThePlacesInOrderAndNewestVersionsFirst) {
    // The list is deliberately out of order and holds files that must not be found: other.conf and
    // dosbox-.txt do not fit the pattern, and the one in home/.config is passed over because a
    // configuration home is set.
    for (const char* file :
         {"work/dosbox.conf", "work/dosbox-x.conf", "xdg/dosbox/dosbox-staging.conf",
          "home/.dosbox/dosbox-staging.conf", "home/.dosbox/dosbox-0.74.conf",
          "home/.dosbox/dosbox-0.74-9.conf", "home/.dosbox/dosbox-0.74-10.conf",
          "home/.dosbox/dosbox-0.73.conf", "home/.dosbox/other.conf", "home/.dosbox/dosbox-.txt",
          "xdg/dosbox-x/dosbox-x.conf", "xdg/dosbox-x/dosbox-x-2024.03.01.conf",
          "xdg/dosbox-x/dosbox-x-2023.10.06.conf", "home/.config/dosbox/dosbox-staging.conf"}) {
        Touch(base_ / file);
    }
    fs::create_directories(base_ / "home/.dosemu/drive_c");
    // Its version would put it ahead of the others in home/.dosbox if folders were accepted.
    fs::create_directories(base_ / "home/.dosbox/dosbox-9.99.conf");  // a folder is no file

    // The place decides first, the version second: 0.74-10 precedes 0.74-9, and both precede plain
    // 0.74. The staging file also fits dosbox-*.conf, yet it is listed once, ahead of the
    // versioned ones. The unversioned dosbox-x.conf follows the dated files.
    EXPECT_EQ(Paths(FindDefaultConfigs(places_), base_),
              (std::vector<std::string>{
                  "work/dosbox.conf", "work/dosbox-x.conf", "xdg/dosbox/dosbox-staging.conf",
                  "home/.dosbox/dosbox-staging.conf", "home/.dosbox/dosbox-0.74-10.conf",
                  "home/.dosbox/dosbox-0.74-9.conf", "home/.dosbox/dosbox-0.74.conf",
                  "home/.dosbox/dosbox-0.73.conf", "xdg/dosbox-x/dosbox-x-2024.03.01.conf",
                  "xdg/dosbox-x/dosbox-x-2023.10.06.conf", "xdg/dosbox-x/dosbox-x.conf",
                  "home/.dosemu/drive_c (drive)"}));
}

TEST_F(DefaultConfigSearch, ConfigHomeFallsBackToDotConfigAndNoHomeLeavesTheWorkingDirectory) {
    SKIP_ON_WINDOWS_HOST("the places searched are POSIX paths");
    Touch(base_ / "home/.config/dosbox/dosbox-staging.conf");
    Touch(base_ / "xdg/dosbox/dosbox-staging.conf");
    Touch(base_ / "work/dosbox-x.conf");
    // The file below xdg exists, but neither value leads to it; both give the fallback in
    // home/.config.
    for (const char* config_home : {"", "xdg"}) {  // unset, or not absolute
        places_.config_home = config_home;
        EXPECT_EQ(Paths(FindDefaultConfigs(places_), base_),
                  (std::vector<std::string>{"work/dosbox-x.conf",
                                            "home/.config/dosbox/dosbox-staging.conf"}));
    }
    // The configuration home is still the relative "xdg" left by the loop, so without a home there
    // is no folder to fall back to.
    places_.home.clear();
    EXPECT_EQ(Paths(FindDefaultConfigs(places_), base_),
              std::vector<std::string>{"work/dosbox-x.conf"});
    // Lists dosbox.conf although this test did not create it: the places are shown without looking
    // at the disk.
    EXPECT_EQ(DefaultConfigPlaces(places_),
              (std::vector<std::string>{(base_ / "work/dosbox.conf").string(),
                                        (base_ / "work/dosbox-x.conf").string()}));
}

TEST_F(DefaultConfigSearch, ShowsThePlacesWithTheirPatterns) {
    SKIP_ON_WINDOWS_HOST("the places searched are POSIX paths");
    const std::string home = places_.home;
    const std::string xdg = places_.config_home;
    // No files are created here, so patterns appear unexpanded. dosbox-x*.conf has no hyphen
    // before the star and so covers the plain dosbox-x.conf as well.
    EXPECT_EQ(DefaultConfigPlaces(places_),
              (std::vector<std::string>{
                  (places_.working_directory / "dosbox.conf").string(),
                  (places_.working_directory / "dosbox-x.conf").string(),
                  xdg + "/dosbox/dosbox-staging.conf", home + "/.dosbox/dosbox-staging.conf",
                  home + "/.dosbox/dosbox-*.conf", xdg + "/dosbox-x/dosbox-x*.conf",
                  home + "/.dosemu/drive_c"}));
}

TEST_F(DefaultConfigSearch, TheHostsSettingsFolderComesAfterTheWorkingDirectory) {
    for (const char* file : {"work/dosbox.conf", "appdata/DOSBox/dosbox-staging.conf",
                             "appdata/DOSBox/dosbox-0.74-3.conf", "appdata/DOSBox/dosbox-0.74.conf",
                             "home/.dosbox/dosbox-staging.conf"}) {
        Touch(base_ / file);
    }
    // Set only here, so the other tests see no such folder in their results.
    places_.application_data = (base_ / "appdata").string();
    EXPECT_EQ(Paths(FindDefaultConfigs(places_), base_),
              (std::vector<std::string>{"work/dosbox.conf", "appdata/DOSBox/dosbox-staging.conf",
                                        "appdata/DOSBox/dosbox-0.74-3.conf",
                                        "appdata/DOSBox/dosbox-0.74.conf",
                                        "home/.dosbox/dosbox-staging.conf"}));
    // Without a home and a configuration home, only the working directory and the settings folder
    // remain, in that order.
    places_.home.clear();
    places_.config_home.clear();
    // Joined part by part so that its text has the host's own separators, as the expected strings
    // are compared literally.
    const fs::path folder = base_ / "appdata" / "DOSBox";
    EXPECT_EQ(DefaultConfigPlaces(places_),
              (std::vector<std::string>{(places_.working_directory / "dosbox.conf").string(),
                                        (places_.working_directory / "dosbox-x.conf").string(),
                                        (folder / "dosbox-staging.conf").string(),
                                        (folder / "dosbox-*.conf").string()}));
}

TEST(IsNewerVersion, ComparesNumbersAsNumbers) {
    struct Row {
        const char* newer;
        const char* older;
    };
    // Runs of digits compare by value: 10 beats 9 although the character 1 sorts before 9, and
    // 0.010 beats 0.9 for the same reason. A longer version beats its own beginning, a number
    // beats letters, and letters compare as text. The leading hyphens are what the star in
    // dosbox-x*.conf matches.
    const Row rows[] = {{"0.74-10", "0.74-9"}, {"0.74-3", "0.74"}, {"0.75", "0.74-3"},
                        {"1.0", "0.99"},       {"0.74", "SVN"},    {"-2024.03.01", "-2023.12.31"},
                        {"-2024.03.01", ""},   {"0.010", "0.9"},   {"b", "a"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.newer) + " > " + row.older);
        // Both directions are checked, so a comparison that answers true for every pair would
        // fail.
        EXPECT_TRUE(IsNewerVersion(row.newer, row.older));
        EXPECT_FALSE(IsNewerVersion(row.older, row.newer));
    }
    // Equal versions are not newer than each other, which a comparison used for sorting must
    // respect.
    EXPECT_FALSE(IsNewerVersion("0.74", "0.74"));
    EXPECT_FALSE(IsNewerVersion("0.074", "0.74"));  // leading zeros count for nothing
}

}  // namespace
