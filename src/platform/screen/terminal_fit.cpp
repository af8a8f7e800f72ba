/*
 * Decides whether and from which row the 80 by 25 screen is shown on a terminal, and builds the
 * note for one that is too small, wrapped to its width.
 */
#include "platform/screen/terminal_fit.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/console.h"
#include "platform/plain_text.h"

namespace {

std::string SizeText(int columns, int rows) {
    return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

bool TerminalShowsScreen(int columns, int rows) {
    return columns >= kSmallestTerminalColumns && rows >= kSmallestTerminalRows;
}

int FirstShownRow(int terminal_rows, int cursor_row) {
    // On 24 rows, a cursor on row 5 gives 2 and shows rows 2 to 25; a cursor on row 1 gives 1 and
    // shows rows 1 to 24.
    return terminal_rows < kScreenRows && cursor_row > 1 ? 2 : 1;
}

std::string SizeNoteText(int columns, int rows) {
    return "kelconf needs a terminal of at least " +
           SizeText(kSmallestTerminalColumns, kSmallestTerminalRows) + "; this one is " +
           SizeText(columns, rows) +
           ". Enlarge it to go on. Keys typed while this note is shown are ignored; Ctrl-C "
           "ends kelconf.";
}

std::vector<std::string> SizeNoteLines(int columns, int rows) {
    return WrapAtWords(SizeNoteText(columns, rows), columns);
}

std::vector<std::string> WrapAtWords(std::string_view text, int width) {
    // At least 1, since with no room the cutting loop below would never shorten its word.
    const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    for (std::string word : WordsOf(text)) {
        if (!line.empty() && line.size() + 1 + word.size() <= room) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        // With room for 4, "abcdefghij" gives "abcd" and "efgh" and leaves "ij" open for later
        // words.
        for (; word.size() > room; word.erase(0, room)) {
            lines.push_back(word.substr(0, room));
        }
        line = word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}
