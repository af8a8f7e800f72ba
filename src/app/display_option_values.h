#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings_keys.h"

// The display-options byte that one value of a display_options key gives: the whole byte for
// display_options.value, else the byte in force with only that option's bits changed, so that
// every other bit stays, bit 7 included. Nothing, and why, for a value that the key does not
// take.
struct DisplayOptionsValue {
    std::optional<std::uint8_t> display_options;
    std::string refusal;  // "not 2 or 4"
};
DisplayOptionsValue DisplayOptionsWith(std::uint8_t in_force, SettingKind kind,
                                       std::string_view value);
