#include "app/report_diff.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kContext = 3;

std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

struct Step {
    char mark = ' ';  // ' ' kept, '-' only in the current report, '+' only after
    std::string_view line;
};

// The steps from one text to the other through a longest common run of lines. A report
// holds a few dozen lines (26 drives, 8 colours and 10 archivers at most), so the table of
// common lengths stays small.
std::vector<Step> StepsBetween(const std::vector<std::string_view>& a,
                               const std::vector<std::string_view>& b) {
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> common((a.size() + 1) * width, 0);  // of a[i..] and b[j..]
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i * width + j] =
                a[i] == b[j] ? common[(i + 1) * width + j + 1] + 1
                             : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
        }
    }
    std::vector<Step> steps;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            steps.push_back({' ', a[i++]});
            ++j;
        } else if (j == b.size() ||
                   (i < a.size() && common[(i + 1) * width + j] >= common[i * width + j + 1])) {
            steps.push_back({'-', a[i++]});
        } else {
            steps.push_back({'+', b[j++]});
        }
    }
    return steps;
}

// "-12,3" or "+12": a range of one line is given by its number alone, an empty range by the
// line before it.
std::string Range(char sign, std::size_t first, std::size_t count) {
    std::string range(1, sign);
    range += std::to_string(count == 0 ? first : first + 1);
    if (count != 1) {
        range += "," + std::to_string(count);
    }
    return range;
}

void AppendHunk(std::string& diff, const std::vector<Step>& steps, std::size_t begin,
                std::size_t end) {
    std::size_t first_current = 0;
    std::size_t first_after = 0;
    for (std::size_t at = 0; at < begin; ++at) {
        first_current += steps[at].mark != '+';
        first_after += steps[at].mark != '-';
    }
    std::size_t current = 0;
    std::size_t after = 0;
    std::string lines;
    for (std::size_t at = begin; at < end; ++at) {
        current += steps[at].mark != '+';
        after += steps[at].mark != '-';
        lines += steps[at].mark;
        lines += steps[at].line;
        if (lines.back() != '\n') {
            lines += "\n\\ No newline at end of file\n";
        }
    }
    diff += "@@ " + Range('-', first_current, current) + " " + Range('+', first_after, after) +
            " @@\n" + lines;
}

}  // namespace

std::string UnifiedDiff(std::string_view current, std::string_view after) {
    const std::vector<Step> steps = StepsBetween(LinesOf(current), LinesOf(after));
    std::string diff;
    std::size_t at = 0;
    while (at < steps.size()) {
        while (at < steps.size() && steps[at].mark == ' ') {
            ++at;
        }
        if (at == steps.size()) {
            break;
        }
        const std::size_t begin = at > kContext ? at - kContext : 0;
        // A hunk goes on while the next change is near enough to share its context.
        std::size_t last_change = at;
        for (std::size_t next = at; next < steps.size() && next <= last_change + 2 * kContext + 1;
             ++next) {
            if (steps[next].mark != ' ') {
                last_change = next;
            }
        }
        const std::size_t end = std::min(steps.size(), last_change + 1 + kContext);
        AppendHunk(diff, steps, begin, end);
        at = end;
    }
    return diff.empty() ? diff : "--- current\n+++ after\n" + diff;
}
