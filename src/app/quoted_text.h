#pragma once

#include <string>
#include <string_view>

// Host text on standard output and standard error (host paths, names from a configuration)
// shows each control character and each byte that is no part of UTF-8 escaped as \xHH, as
// ls quotes names, so that no name can move the cursor, set a title or change colours.
// Text that is valid UTF-8 without controls stays as it is.
std::string QuotedText(std::string_view text);
// The same for text of several lines: each line is quoted, its line ends kept.
std::string QuotedLines(std::string_view text);
