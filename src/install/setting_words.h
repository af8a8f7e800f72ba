#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "install/launcher_image.h"
#include "install/main_image.h"

// The words in which both the dialogues and the report of the installation name its
// settings.

// What each entry of the colour table colours, in table order (from offset 3 of the
// main image); the dialogue asks for each as "Enter the color of the " and its name.
inline constexpr std::array<std::string_view, kColourCount> kColourEntryNames = {
    "normal text",
    "selected text",
    "commands on the second line",
    "selected commands on the second line",
    "bright text",
    "window border",
    "text in a window",
    "selected text in a window",
};

// The names of the sort orders that have one, as the report gives them.
inline constexpr std::array<std::string_view, kSortOrderCount> kSortOrderNames = {
    "name", "extension", "size", "time", "none"};

// An extension as the table keeps it ("rar" is kept as "RAR"), its padding left out, in
// UTF-8.
std::string ShownExtension(const ExtensionSlot& slot);

// The lines that stand under "Current settings are:", in order: the sort order (no line
// for an order of 5 to 7, which has no meaning), the columns, the hidden files, time or
// attributes, and the directory on start-up.
std::vector<std::string_view> CurrentSettingsLines(const DisplayOptionsChoice& choice);

// A command typed with the keywords FILENAME, TOPATH and FILE (in any case) as a command
// template: the first occurrence of each becomes its placeholder code.
std::string EncodeKeywords(std::string command);
// A command template as it is shown: the first occurrence of each placeholder code
// becomes its word, in small letters, within a typed line's 255 characters.
std::string DecodePlaceholders(const std::string& command_template);
