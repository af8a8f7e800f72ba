// Any bytes as a typed command (keywords to codes) and as a stored template (codes
// to keywords).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_drive.h"
#include "install/archiver_entries.h"
#include "install/setting_words.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr std::size_t kShownCapacity = 255;

bool HoldsCode(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return c == kArchiveNameCode || c == kExtractPathCode || c == kAddedFileCode;
    });
}

std::size_t CountOf(const std::string& text, char code) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), code));
}

// Each keyword becomes one code at most, so the template never grows, and showing it
// gives the command back, the keywords it turned into codes now in small letters.
void CheckEncoding(const std::string& command) {
    const std::string encoded = EncodeKeywords(command);
    Require(encoded.size() <= command.size());
    for (const char code : {kArchiveNameCode, kExtractPathCode, kAddedFileCode}) {
        Require(CountOf(encoded, code) <= CountOf(command, code) + 1);
    }
    if (!HoldsCode(command) && command.size() <= kShownCapacity) {
        const std::string shown = DecodePlaceholders(encoded);
        Require(UpperCaseAscii(shown) == UpperCaseAscii(command));
    }
}

// A shown template stays within its capacity; one without codes is shown as it is.
void CheckDecoding(const std::string& command_template) {
    const std::string shown = DecodePlaceholders(command_template);
    Require(shown.size() <= kShownCapacity);
    if (!HoldsCode(command_template)) {
        Require(shown == command_template.substr(0, kShownCapacity));
    }
    for (const char code : {kArchiveNameCode, kExtractPathCode, kAddedFileCode}) {
        Require(CountOf(shown, code) <= CountOf(command_template, code));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckEncoding(text);
    CheckDecoding(text);
    return 0;
}
