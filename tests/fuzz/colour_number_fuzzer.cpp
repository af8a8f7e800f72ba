// The colour number rule over any line, against the rule worked out afresh; then the
// same bytes typed at a colour prompt.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/colour_dialogue.h"
#include "fuzz_drive.h"
#include "platform/bounded_text.h"
#include "platform/screen/program_end.h"
#include "support/typed_console.h"

namespace {

constexpr std::uint8_t kStartingColour = 0x1E;

// Blanks, a sign, "$" for hexadecimal, then digits to the end of the line: up to
// 2147483647 in decimal, up to 32 bits in hexadecimal, with leading zeros free.
std::optional<std::int32_t> ExpectedNumber(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(start);
    const bool negative = rest[0] == '-';
    if (rest[0] == '+' || rest[0] == '-') {
        rest.remove_prefix(1);
    }
    const bool hexadecimal = !rest.empty() && rest[0] == '$';
    if (hexadecimal) {
        rest.remove_prefix(1);
    }
    const std::string_view digits = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
    if (rest.empty() || rest.find_first_not_of(digits) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t first = rest.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view() : rest.substr(first);
    const bool too_great = hexadecimal ? significant.size() > 8
                                       : significant.size() > 10 || (significant.size() == 10 &&
                                                                     significant > "2147483647");
    if (too_great) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char digit : significant) {
        const int digit_value = digit <= '9'   ? digit - '0'
                                : digit <= 'F' ? digit - 'A' + 10
                                               : digit - 'a' + 10;
        // The digits were checked above, so the value is 0 to 15.
        value = value * (hexadecimal ? 16 : 10) + static_cast<std::uint32_t>(digit_value);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// The colour the prompt ends with: lines are read until one is empty or a number; an
// empty optional when the typed text ends first.
std::optional<std::uint8_t> ExpectedColour(const std::string& typed) {
    TypedConsole keyboard(typed);
    try {
        for (;;) {
            const std::string line = ReadLine(keyboard.console, kLineCapacity);
            if (line.empty()) {
                return kStartingColour;
            }
            if (const std::optional<std::int32_t> value = ParseColourNumber(line)) {
                return static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) & 0xFF);
            }
        }
    } catch (const ProgramEnd&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Require(ParseColourNumber(text) == ExpectedNumber(text));

    TypedConsole typed(text);
    std::optional<std::uint8_t> stored;
    try {
        stored = PromptColourValue(typed.console, kStartingColour);
    } catch (const ProgramEnd& end) {
        Require(end.exit_status == 255);
    }
    Require(stored == ExpectedColour(text));
    Require(typed.Transcript().rfind(" [30] :", 0) == 0);
    return 0;
}
