/*
 * Holds the program's own parser to the shared cases and checks that the option table and the help
 * text made from it agree. The table is checked row by row, the help by its line lengths and a few
 * sample lines.
 */
#include "app/command_line_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/command_line_cases.h"

namespace {

// The parser that Windows uses, run here on every host.
TEST(CommandLineTable, OurOwnParserTakesTheTableAsGetoptLongDoes) {
    const std::span<const OptionRule> rules = OptionRules();
    for (const CommandLineCase& c : CommandLineCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(ParsedText(ParseCommandLineAsGetoptLong(c.arguments, rules), rules), c.parsed);
    }
}

// Each row is complete: a name of its own, a help text, and a message for a missing value.
TEST(CommandLineTable, EveryOptionHasItsHelpAndItsMessages) {
    std::set<std::string> names;
    const std::string help = OptionsHelpText();
    for (const OptionRow& row : OptionTable()) {
        SCOPED_TRACE(row.rule.name);
        // insert reports false for a name that is already in the set, which catches a duplicate
        // row.
        EXPECT_TRUE(names.insert(row.rule.name).second);
        EXPECT_NE(std::string(row.help), "");
        EXPECT_NE(help.find(std::string("--") + row.rule.name), std::string::npos);
        // Both sides are booleans, so this works both ways: a required value needs a message, and
        // an option without one must not have any.
        EXPECT_EQ(std::string(row.missing_value).empty(), row.rule.value != OptionValue::kRequired);
        EXPECT_EQ(std::string(row.value_name).empty(), row.rule.value == OptionValue::kNone);
    }
    // Relies on the help ending in a newline: start then equals the size after the last line, and
    // the loop ends.
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find('\n', start);
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLineTable, HelpListsTheOptionsInTheirColumns) {
    const std::string help = OptionsHelpText();
    // With position 0, rfind looks only at the very start, so the usage line must come first.
    EXPECT_EQ(help.rfind("Usage: kelconf [--dosbox-conf FILE]... ", 0), 0u) << help;
    EXPECT_NE(
        help.find("\n  --drive L=DIR       DOS drive L is the host folder DIR, or the FAT disk\n"
                  "                      image file DIR; also L:=DIR"),
        std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  --show[=json]       report what kelconf sees"), std::string::npos);
    EXPECT_NE(help.find("\n  -h, --help          show this help and exit\n"), std::string::npos);
}

}  // namespace
