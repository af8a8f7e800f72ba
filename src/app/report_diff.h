#pragma once

#include <string>
#include <string_view>

// A unified diff of two reports, line by line, headed "--- current" and "+++ after", with
// three lines of context around each change; empty when they are the same.
std::string UnifiedDiff(std::string_view current, std::string_view after);
