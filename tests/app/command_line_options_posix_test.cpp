#include <gtest/gtest.h>

#include <string>

#include "app/command_line_cases.h"
#include "app/command_line_options.h"

namespace {

// getopt_long itself on the same table and cases, so that our own parser is held to it.
TEST(CommandLineTable, GetoptLongTakesTheTableAsTheCasesSay) {
    const std::span<const OptionRule> rules = OptionRules();
    for (const CommandLineCase& c : CommandLineCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(ParsedText(ParseCommandLine(c.arguments, rules), rules), c.parsed);
    }
}

}  // namespace
