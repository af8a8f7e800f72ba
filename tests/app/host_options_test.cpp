#include "app/host_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_kelconf.h"

namespace {

TEST(HostOptions, MapsDrivesFromOptionsBeforeTheEnvironment) {
    TempDrive drive('C');
    const std::string c = drive.Root('C').string();
    const HostOptions options = ParseHostOptions({"--drive", "c=" + c, "--path=C:\\TOOLS"},
                                                 "D=/nonexistent", "C:\\ENV", nullptr);
    EXPECT_EQ(options.usage_error, "");
    ASSERT_EQ(options.drives.size(), 1u);
    EXPECT_EQ(options.drives[0].first, 'C');
    EXPECT_EQ(options.drives[0].second, std::filesystem::canonical(c).string());
    EXPECT_EQ(options.path_variable, "C:\\TOOLS");

    const HostOptions from_environment =
        ParseHostOptions({}, ("C=" + c + ";;D=" + c).c_str(), "C:\\ENV", nullptr);
    EXPECT_EQ(from_environment.usage_error, "");
    EXPECT_EQ(from_environment.drives.size(), 2u);
    EXPECT_EQ(from_environment.path_variable, "C:\\ENV");
}

TEST(HostOptions, RefusesWrongOptions) {
    TempDrive drive('C');
    const std::string c = drive.Root('C').string();
    const std::vector<std::vector<std::string>> wrong = {
        {},                      // no drive at all
        {"--drive"},             // no mapping
        {"--drive", "CC=" + c},  // not a letter
        {"--drive", "1=" + c},   // not a letter
        {"--drive", "C=" + c + "/missing"},
        {"--drive", "C=" + c, "extra"},
        {"--drive", "C=" + c, "--path"},
        {"--frobnicate"},
    };
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.back());
        EXPECT_NE(ParseHostOptions(arguments, nullptr, nullptr, nullptr).usage_error, "");
    }
}

TEST(HostOptions, HelpVersionAndMissingDrivesAsAProgram) {
    TempDrive drive('C');
    const std::string folder = drive.Root('C').string();

    const RunResult help = RunKelconfWith({"--help"}, folder, "");
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.transcript.find("--drive L=DIR"), std::string::npos);

    const RunResult version = RunKelconfWith({"--version"}, folder, "");
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.transcript.rfind("kelconf ", 0), 0u);

    const RunResult unmapped = RunKelconfWith({}, folder, "q\n");
    EXPECT_EQ(unmapped.exit_status, 64);
    EXPECT_EQ(unmapped.transcript, "");
    EXPECT_NE(unmapped.errors.find("no DOS drive is mapped"), std::string::npos);

    const RunResult from_environment =
        RunKelconfWith({}, folder, "q\n", {"KELCONF_DRIVES=C=" + folder});
    EXPECT_EQ(from_environment.exit_status, 0);
    EXPECT_EQ(from_environment.transcript,
              "KEL.COM not found, must be in the current directory or in your PATH\n");
}

}  // namespace
