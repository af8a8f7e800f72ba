/*
 * Compares whole diffs, headers included, with hunks written out by hand. A text of twenty
 * numbered lines is the common base, and each case derives its second text from it. Identical and
 * empty texts are checked last.
 */
#include "app/report_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines "1" to "n", each ended.
std::string Numbered(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        text += std::to_string(line) + "\n";
    }
    return text;
}

// The newline in front keeps "2" from matching inside "12", so the line must exist and cannot be
// the first.
std::string Replaced(std::string text, const std::string& line, const std::string& by) {
    text.replace(text.find("\n" + line + "\n") + 1, line.size(), by);
    return text;
}

TEST(UnifiedDiff, GivesEachChangeWithThreeLinesOfContext) {
    const std::string twenty = Numbered(20);
    struct Case {
        const char* name;
        std::string after;
        const char* diff;  // without the two header lines
    };
    const Case cases[] = {
        {"one line changed", Replaced(twenty, "10", "ten"),
         "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n 13\n"},
        {"at the start", Replaced(twenty, "2", "two"),
         "@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"},
        {"lines added at the end", twenty + "21\n22\n",
         "@@ -18,3 +18,5 @@\n 18\n 19\n 20\n+21\n+22\n"},
        {"a line taken out", Replaced(twenty, "5", "").replace(8, 1, ""),
         "@@ -2,7 +2,6 @@\n 2\n 3\n 4\n-5\n 6\n 7\n 8\n"},
        {"two changes close enough to share their context",
         Replaced(Replaced(twenty, "5", "five"), "12", "twelve"),
         "@@ -2,14 +2,14 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n 9\n 10\n 11\n-12\n+twelve\n 13\n"
         " 14\n 15\n"},
        {"two changes apart", Replaced(Replaced(twenty, "5", "five"), "13", "thirteen"),
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
         "@@ -10,7 +10,7 @@\n 10\n 11\n 12\n-13\n+thirteen\n 14\n 15\n 16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnifiedDiff(twenty, c.after), std::string("--- current\n+++ after\n") + c.diff);
    }
    EXPECT_EQ(UnifiedDiff(twenty, twenty), "");
    // An empty side is given as 0,0, and a count of one is left out.
    EXPECT_EQ(UnifiedDiff("", "a\n"), "--- current\n+++ after\n@@ -0,0 +1 @@\n+a\n");
}

}  // namespace
