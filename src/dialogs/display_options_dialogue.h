#pragma once

#include <cstdint>

#include "app/installation_state.h"
#include "platform/console.h"

void DisplayOptionsDialogue(Console& console, InstallationState& state);

// The display options as the dialogue asks for them; each flag keeps its bit in place.
struct DisplayOptionsChoice {
    std::uint8_t four_columns = 0;   // 0 or kFourColumnsBit
    int sort_order = 0;              // 0 to 4; 5 to 7 mean nothing but are carried
    std::uint8_t show_time = 0;      // 0 or kShowTimeBit
    std::uint8_t show_hidden = 0;    // 0 or kShowHiddenBit
    std::uint8_t not_preserved = 0;  // 0 or kDirectoryNotPreservedBit
};

DisplayOptionsChoice DecodeDisplayOptions(std::uint8_t display_options);
// Bit 7 means nothing and is always clear in the result.
std::uint8_t ComposeDisplayOptions(const DisplayOptionsChoice& choice);
