#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "install/installation_state.h"
#include "platform/screen/console.h"

void ColourDialogue(Console& console, InstallationState& state);

// Completes a prompt whose text the caller has written: the current value in
// brackets and a colon, then typed lines until one is empty (the current value is
// kept) or a number (its low 8 bits are the new value). Refused lines are read
// again without a word.
[[nodiscard]] std::uint8_t PromptColourValue(Console& console, std::uint8_t current);

// The number rule of the colour prompts: blanks first, an optional sign, then
// decimal digits up to 2147483647 or "$" and hexadecimal digits up to 32 bits,
// running to the end of the line. A minus negates in 32-bit two's complement.
std::optional<std::int32_t> ParseColourNumber(std::string_view line);
