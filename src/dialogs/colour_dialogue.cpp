/*
 * Shows a chart of colour attributes, then asks for a new value for each entry of the colour table
 * in turn. The prompt reads typed lines in a loop, the parser turns a line into a 32-bit number or
 * refuses it, and the low byte goes at once into the main image held in the state. The changes
 * stay in memory.
 */
#include "dialogs/colour_dialogue.h"

#include <string>

#include "install/installation_edits.h"
#include "install/setting_words.h"
#include "platform/bounded_text.h"

namespace {

constexpr int kChartRows = 8;
// The columns run through the low four bits, the foreground, and the rows through the background
// bits above them, so the chart ends at 16 * 7 + 15 = 127, short of the blink bit.
constexpr int kChartColumns = 16;
constexpr int kChartFieldWidth = 3;
constexpr std::uint64_t kGreatestDecimal = 2147483647;
constexpr std::uint64_t kGreatestHexadecimal = 0xFFFFFFFF;

constexpr std::string_view kColourPromptStart = "Enter the color of the ";

// -1 for a character that is no digit of the base.
int DigitValue(char character, int base) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (base == 16 && character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    if (base == 16 && character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    return -1;
}

// One or more digits of the base and nothing else, of a value at most greatest.
std::optional<std::uint32_t> ReadDigits(std::string_view digits, int base, std::uint64_t greatest) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char character : digits) {
        const int digit = DigitValue(character, base);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so a
        // long run of digits cannot overflow the 64 bits.
        if (value > greatest) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Every number stands in the colours it names, its leading blanks included; the
// line end comes while the row's last attribute is still in force.
void WriteColourChart(Console& console) {
    for (int row = 0; row < kChartRows; ++row) {
        for (int column = 0; column < kChartColumns; ++column) {
            const int attribute = kChartColumns * row + column;
            console.text_attribute = static_cast<std::uint8_t>(attribute);
            WriteNumber(console, attribute, kChartFieldWidth);
            FlushOutput(console);
        }
        WriteLine(console);
    }
    console.text_attribute = kLightGreyOnBlack;
}

}  // namespace

std::optional<std::int32_t> ParseColourNumber(std::string_view line) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = line[at] == '-';
    if (line[at] == '+' || line[at] == '-') {
        ++at;
    }
    const bool hexadecimal = at < line.size() && line[at] == '$';
    if (hexadecimal) {
        ++at;
    }
    // A sign or "$" with nothing after it leaves an empty rest, which ReadDigits refuses, as it
    // refuses a blank after the digits.
    const std::optional<std::uint32_t> digits =
        hexadecimal ? ReadDigits(line.substr(at), 16, kGreatestHexadecimal)
                    : ReadDigits(line.substr(at), 10, kGreatestDecimal);
    if (!digits) {
        return std::nullopt;
    }
    // Unsigned subtraction wraps, so "-1" gives 0xFFFFFFFF, and "-$80000000" needs no signed
    // negation that would overflow.
    const std::uint32_t bits = negative ? 0u - *digits : *digits;
    return static_cast<std::int32_t>(bits);
}

std::uint8_t PromptColourValue(Console& console, std::uint8_t current) {
    WriteText(console, " [");
    WriteNumber(console, current, 0);
    WriteText(console, "] :");
    FlushOutput(console);
    for (;;) {
        const std::string line = ReadLine(console, kLineCapacity);
        if (line.empty()) {
            return current;
        }
        const std::optional<std::int32_t> value = ParseColourNumber(line);
        if (value) {
            // A number beyond one byte is cut, not refused: 300 gives 44 and -1 gives 255.
            return static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) & 0xFF);
        }
    }
}

void ColourDialogue(Console& console, InstallationState& state) {
    WriteColourChart(console);
    for (std::size_t entry = 0; entry < kColourCount; ++entry) {
        WriteText(console, std::string(kColourPromptStart).append(kColourEntryNames[entry]));
        SetColour(state, entry,
                  PromptColourValue(console, ColourAttribute(state.main_image, entry)));
    }
}
