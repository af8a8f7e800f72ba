#include "install/setting_words.h"

#include <iterator>
#include <utility>

#include "install/archiver_entries.h"
#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr const char* kCurrentSortLines[kSortOrderCount] = {
    "sort by: name", "sort by: extension", "sort by: size", "sort by: time", "don't sort",
};

struct Keyword {
    std::string_view typed;  // looked for in capitals
    std::string_view shown;
    char code;
};

// FILENAME comes before FILE, so that a typed FILENAME never loses its first four
// letters to FILE.
constexpr Keyword kKeywords[] = {
    {"FILENAME", "filename", kArchiveNameCode},
    {"TOPATH", "topath", kExtractPathCode},
    {"FILE", "file", kAddedFileCode},
};

}  // namespace

std::string ShownExtension(const ExtensionSlot& slot) {
    const std::string_view stored = SlotText(slot);
    return Cp437ToUtf8(stored.substr(0, stored.find_last_not_of(' ') + 1));
}

std::vector<std::string_view> CurrentSettingsLines(const DisplayOptionsChoice& choice) {
    std::vector<std::string_view> lines;
    if (choice.sort_order < kSortOrderCount) {
        lines.push_back(kCurrentSortLines[choice.sort_order]);
    }
    lines.push_back(choice.four_columns ? "4-column display" : "2-column display");
    lines.push_back(choice.show_hidden ? "Display hidden files" : "Don't display hidden files");
    lines.push_back(choice.show_time ? "Show time when in 2-column mode"
                                     : "Show attributes when in 2-column mode");
    lines.push_back(choice.not_preserved ? "Directory on start-up is not preserved"
                                         : "Directory on start-up is preserved");
    return lines;
}

std::string EncodeKeywords(std::string command) {
    for (const Keyword& keyword : kKeywords) {
        const std::size_t position = UpperCaseAscii(command).find(keyword.typed);
        if (position != std::string::npos) {
            command.replace(position, keyword.typed.size(), 1, keyword.code);
        }
    }
    return command;
}

// The words hold no codes, and a code moved past the capacity is cut off with what is
// shown in its place: one cut at the end shows what a cut after each word would.
std::string DecodePlaceholders(const std::string& command_template) {
    std::string shown = command_template;
    for (auto keyword = std::rbegin(kKeywords); keyword != std::rend(kKeywords); ++keyword) {
        const std::size_t position = shown.find(keyword->code);
        if (position != std::string::npos) {
            shown.replace(position, 1, keyword->shown);
        }
    }
    return Bounded(std::move(shown), kLineCapacity);
}
