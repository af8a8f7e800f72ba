/*
 * Turns the text of one setting into a new display-options byte, or into the reason why the text
 * does not fit. DisplayOptionsWith chooses by the setting's kind: a plain number replaces the
 * whole byte, while the other options are read into a choice and merged into the byte in force by
 * WithBits. The yes-or-no options share Flag, which also covers a bit whose meaning is reversed. A
 * refusal carries no byte, so a caller must look at display_options before using it.
 */
#include "app/display_option_values.h"

#include <algorithm>

#include "dialogs/colour_dialogue.h"
#include "install/launcher_image.h"
#include "install/setting_words.h"
#include "platform/dos/dos_text.h"
#include "platform/plain_text.h"

namespace {

constexpr int kHighestSortOrder = 7;  // bits 1 to 3

struct Word {
    std::string_view text;  // in any case
    bool yes;
};

constexpr Word kYesNoWords[] = {
    {"true", true},   {"yes", true}, {"y", true},  {"1", true},
    {"false", false}, {"no", false}, {"n", false}, {"0", false},
};

std::optional<bool> YesOrNo(std::string_view value) {
    const std::string upper = UpperCaseAscii(value);
    for (const Word& word : kYesNoWords) {
        if (upper == UpperCaseAscii(word.text)) {
            return word.yes;
        }
    }
    return std::nullopt;
}

// A name of the report, in any case, or the number of the order in decimal digits.
std::optional<int> SortOrder(std::string_view value) {
    const std::string upper = UpperCaseAscii(value);
    // The position in kSortOrderNames is the order's number, so moving a name there changes what
    // is written to the byte.
    for (std::size_t order = 0; order < kSortOrderNames.size(); ++order) {
        if (upper == UpperCaseAscii(kSortOrderNames[order])) {
            return static_cast<int>(order);
        }
    }
    if (value.size() > 2 || !IsDecimalNumber(value)) {
        return std::nullopt;
    }
    // At most two digits get here, so std::stoi cannot overflow; 8 to 99 are then refused by the
    // range check.
    const int order = std::stoi(std::string(value));
    if (order > kHighestSortOrder) {
        return std::nullopt;
    }
    return order;
}

// Only bits inside the mask change: byte 0x85 with mask 0x0E and bits 0x06 keeps 0x81 and gives
// 0x87.
std::uint8_t WithBits(std::uint8_t byte, std::uint8_t mask, std::uint8_t bits) {
    return static_cast<std::uint8_t>((byte & ~mask) | (bits & mask));
}

DisplayOptionsValue Refused(std::string refusal) {
    return {std::nullopt, std::move(refusal)};
}

DisplayOptionsValue Flag(std::uint8_t in_force, std::uint8_t bit, std::string_view value,
                         bool set_when_yes) {
    const std::optional<bool> yes = YesOrNo(value);
    if (!yes) {
        return Refused("not true or false");
    }
    // The bit is set when the answer equals set_when_yes. With set_when_yes false, "no" sets the
    // bit and "yes" clears it.
    return {WithBits(in_force, bit, *yes == set_when_yes ? bit : 0), {}};
}

}  // namespace

DisplayOptionsValue DisplayOptionsWith(std::uint8_t in_force, SettingKind kind,
                                       std::string_view value) {
    switch (kind) {
        case SettingKind::kDisplayValue: {
            const std::optional<std::int32_t> number = ParseColourNumber(value);
            if (!number || *number < 0 || *number > 0xFF) {
                return Refused("not a number from 0 to 255");
            }
            return {static_cast<std::uint8_t>(*number), {}};
        }
        case SettingKind::kColumns:
            if (value != "2" && value != "4") {
                return Refused("not 2 or 4");
            }
            return {WithBits(in_force, kFourColumnsBit, value == "4" ? kFourColumnsBit : 0), {}};
        case SettingKind::kSort: {
            const std::optional<int> order = SortOrder(value);
            if (!order) {
                return Refused("not name, extension, size, time, none or a number from 0 to 7");
            }
            // The order moves up one place to stand in bits 1 to 3: order 3 becomes 6.
            return {WithBits(in_force, kSortOrderMask, static_cast<std::uint8_t>(*order << 1)), {}};
        }
        case SettingKind::kTime:
            return Flag(in_force, kShowTimeBit, value, true);
        case SettingKind::kHidden:
            return Flag(in_force, kShowHiddenBit, value, true);
        case SettingKind::kPreserveDirectory:  // the bit says "not preserved"
            return Flag(in_force, kDirectoryNotPreservedBit, value, false);
        case SettingKind::kEditor:
        case SettingKind::kKelDirectory:
        case SettingKind::kColour:
        case SettingKind::kArchiverCommand:
        case SettingKind::kArchiver:
            break;
    }
    return Refused("no display option");
}
