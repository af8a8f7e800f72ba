#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "install/installation_state.h"
#include "platform/screen/console.h"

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

void ColourDialogue(Console& console, InstallationState& state);

// Completes a prompt whose text the caller has written: the current value in
// brackets and a colon, then typed lines until one is empty (the entry keeps its
// value) or a number (the entry takes its low 8 bits). Refused lines are read
// again without a word.
void PromptColourValue(Console& console, std::uint8_t& entry);

// The number rule of the colour prompts: blanks first, an optional sign, then
// decimal digits up to 2147483647 or "$" and hexadecimal digits up to 32 bits,
// running to the end of the line. A minus negates in 32-bit two's complement.
std::optional<std::int32_t> ParseColourNumber(std::string_view line);
