// Any bytes typed as the answers to an extension question.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/archiver_table_dialogue.h"
#include "fuzz_drive.h"
#include "platform/bounded_text.h"
#include "platform/screen/program_end.h"
#include "support/typed_console.h"

namespace {

constexpr std::size_t kExtensionLength = 3;

// The first typed line of at most three characters, as the slot keeps it: every code
// from 0x61 up less 0x20, blanks to three characters, then a blank. Every line read
// on the way holds typed characters only, within what a line can hold.
std::optional<ExtensionSlot> ExpectedSlot(const std::string& typed) {
    TypedConsole keyboard(typed);
    try {
        for (;;) {
            const std::string line = ReadLine(keyboard.console, kLineCapacity);
            Require(line.size() <= kTypedLineLimit);
            for (const char character : line) {
                Require(static_cast<unsigned char>(character) >= 32);
            }
            if (line.size() <= kExtensionLength) {
                ExtensionSlot slot;
                slot.fill(' ');
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const auto code = static_cast<unsigned char>(line[i]);
                    slot[i] = static_cast<char>(code >= 0x61 ? code - 0x20 : code);
                }
                return slot;
            }
        }
    } catch (const ProgramEnd&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TypedConsole typed(text);
    ExtensionSlot slot;
    slot.fill('\0');
    std::optional<ExtensionSlot> stored;
    try {
        ReadExtension(typed.console, slot);
        stored = slot;
    } catch (const ProgramEnd& end) {
        Require(end.exit_status == 255);
        Require(slot == ExtensionSlot{});
    }
    Require(stored == ExpectedSlot(text));
    if (stored) {
        for (const char character : *stored) {
            const auto code = static_cast<unsigned char>(character);
            Require(code >= 32 && code < 0xE0);
        }
        Require((*stored)[kExtensionLength] == ' ');
    }
    return 0;
}
