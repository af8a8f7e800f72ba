/*
 * Turns the names and the plan of a save into text and back, and decides whether an old copy may
 * be erased. SaveNameIn and ParseSaveName are inverse to each other and share one table of words;
 * EncodeSavePlan and DecodeSavePlan are a pair as well, one line to an entry and a space between
 * fields. Decoding is strict: an unknown word, a bad number or a missing last line refuses the
 * whole plan. JudgeOldHostCopy then takes one decoded erasure and compares the lengths and digests
 * in it with what the disk holds now.
 */
#include "platform/host/host_save_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/byte_digest.h"
#include "platform/host/host_file_calls.h"
#include "platform/host/host_text_file.h"
#include "platform/plain_text.h"

namespace {

using NativeString = std::filesystem::path::string_type;
using NativeView = std::basic_string_view<std::filesystem::path::value_type>;

constexpr std::string_view kPrefix = ".kelconf-";
constexpr std::string_view kFirstLine = "kelconf save journal 1";
constexpr std::string_view kLastLine = "end";
constexpr std::size_t kMostJournalBytes = 64 * 1024;

// One row ties a kind to its word in a file name, for writing and for parsing. names_target tells
// whether a dot and the target's name must follow the word. kNone and kEarlier have no row, so no
// word in a name leads to them.
struct KindWord {
    SaveNameKind kind;
    std::string_view word;
    bool names_target;
};

constexpr KindWord kKindWords[] = {
    {SaveNameKind::kJournal, "journal", false}, {SaveNameKind::kUndo, "undo", false},
    {SaveNameKind::kPointer, "pointer", false}, {SaveNameKind::kNew, "new", true},
    {SaveNameKind::kOld, "old", true},          {SaveNameKind::kAdded, "add", true},
};

// The ASCII text of a native name, or nothing when a character is not ASCII.
std::optional<std::string> AsciiOf(NativeView name) {
    std::string text;
    for (const auto character : name) {
        // Where the native character is a signed char, bytes above 0x7f are negative and fail the
        // first test; where it is wide or unsigned, they fail the second.
        if (character < 0x20 || character > 0x7e) {
            return std::nullopt;
        }
        text += static_cast<char>(character);
    }
    return text;
}

// Lower case only, as NewSaveTag writes its word; an empty text is refused, because all_of alone
// would accept it.
bool IsHexDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// "PID-N.tmp", the temporary names of kelconf before its saves had journals.
bool IsEarlierName(std::string_view rest) {
    // For "12-3.tmp" the dash is at 2 and the dot at 4, so the numbers are "12" and "3". The tail
    // from the first dot must be exactly ".tmp".
    const std::size_t dash = rest.find('-');
    const std::size_t dot = rest.find('.');
    return dash != std::string_view::npos && dot != std::string_view::npos && dash < dot &&
           IsDecimalNumber(rest.substr(0, dash)) &&
           IsDecimalNumber(rest.substr(dash + 1, dot - dash - 1)) && rest.substr(dot) == ".tmp";
}

// "PID-WORD": the tag of a save.
bool IsTag(std::string_view tag) {
    const std::size_t dash = tag.find('-');
    return dash != std::string_view::npos && IsDecimalNumber(tag.substr(0, dash)) &&
           IsHexDigits(tag.substr(dash + 1));
}

// Bytes of a path that could break a line or a field are written as %XX.
std::string EscapedPath(const std::filesystem::path& path) {
    std::string text;
    for (const char byte : HostPathText(path)) {
        const auto code = static_cast<unsigned char>(byte);
        // A space would split a field, a line feed would end the line, and a bare '%' would be
        // read as an escape: "MY DIR" becomes "MY%20DIR".
        if (code <= 0x20 || code >= 0x7f || byte == '%') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", code);
            text += escape;
        } else {
            text += byte;
        }
    }
    return text;
}

// Upper case only, as EscapedPath writes it, so "%2f" in a journal is refused. NumberOf handles
// lower-case digits itself.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::filesystem::path> UnescapedPath(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            bytes += text[at];
            continue;
        }
        // Two digits must follow the '%': in "a%2" it is at 1 and 1 + 2 reaches the size 3, so the
        // text is refused.
        if (at + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexValue(text[at + 1]);
        const int low = HexValue(text[at + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the '%'.
        at += 2;
    }
    if (bytes.empty()) {
        return std::nullopt;
    }
    return HostPathOfText(bytes);
}

// Two spaces in a row give an empty field between them, which UnescapedPath and NumberOf refuse,
// while a space at the end gives no field. The views point into the line, so its text must outlive
// them.
std::vector<std::string_view> FieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t end = line.find(' ');
        fields.push_back(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    }
    return fields;
}

// Twenty characters are enough for the largest 64-bit decimal number. After a false return, value
// may hold the digits read so far, so callers must drop it.
bool NumberOf(std::string_view text, int base, std::uint64_t& value) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        // Digests are written in lower case, which HexValue does not know, so a to f are decoded
        // here: "1f" in base 16 gives 1 * 16 + 15 = 31.
        const int digit = base == 16 ? (c >= 'a' && c <= 'f' ? c - 'a' + 10 : HexValue(c))
                                     : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0 || digit >= base) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return true;
}

// Writes eight fields: the word, the path, the length and digest read, the to-end flag, the new
// length and digest, and the path written. DecodeErasure reads them by position, so both must
// change together. The numbers and spaces take at most 79 characters.
std::string ErasureLine(const PlannedErasure& erasure) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, " %llu %016llx %d %llu %016llx ",
                  static_cast<unsigned long long>(erasure.read_length),
                  static_cast<unsigned long long>(erasure.read_digest), erasure.read_to_end ? 1 : 0,
                  static_cast<unsigned long long>(erasure.new_length),
                  static_cast<unsigned long long>(erasure.new_digest));
    return "erase " + EscapedPath(erasure.path) + numbers + EscapedPath(erasure.written) + "\n";
}

// Indexes up to fields[7] without a check; DecodeLine calls it only with eight fields. On failure
// the erasure may be partly filled, and the caller discards it.
bool DecodeErasure(const std::vector<std::string_view>& fields, PlannedErasure& erasure) {
    std::uint64_t to_end = 0;
    const std::optional<std::filesystem::path> path = UnescapedPath(fields[1]);
    const std::optional<std::filesystem::path> written = UnescapedPath(fields[7]);
    if (!path || !written || !NumberOf(fields[2], 10, erasure.read_length) ||
        !NumberOf(fields[3], 16, erasure.read_digest) || !NumberOf(fields[4], 10, to_end) ||
        to_end > 1 || !NumberOf(fields[5], 10, erasure.new_length) ||
        !NumberOf(fields[6], 16, erasure.new_digest)) {
        return false;
    }
    erasure.path = *path;
    erasure.read_to_end = to_end == 1;
    erasure.written = *written;
    return true;
}

bool DecodeLine(const std::vector<std::string_view>& fields, SavePlan& plan) {
    if (fields.size() == 8 && fields[0] == "erase") {
        PlannedErasure erasure;
        if (!DecodeErasure(fields, erasure)) {
            return false;
        }
        plan.erasures.push_back(std::move(erasure));
        return true;
    }
    if (fields.size() != 2) {
        return false;
    }
    const std::optional<std::filesystem::path> path = UnescapedPath(fields[1]);
    if (!path) {
        return false;
    }
    if (fields[0] == "folder") {
        plan.folders.push_back(*path);
    } else if (fields[0] == "pointer") {
        plan.pointers.push_back(*path);
    } else if (fields[0] == "made") {
        plan.made_folders.push_back(*path);
    } else {
        return false;
    }
    return true;
}

// The bytes of the old copy as far as either reading could tell them apart.
struct CopyBytes {
    // Stays false when the file could not be opened or read, which keeps an unreadable copy apart
    // from an empty one.
    bool read = false;
    std::vector<std::uint8_t> bytes;
};

CopyBytes ReadCopy(const std::filesystem::path& path, std::uint64_t most) {
    CopyBytes copy;
    HostFile file;
    if (Failed(OpenHostFile(file, path, HostOpenMode::kReadOnly))) {
        return copy;
    }
    copy.read = !Failed(ReadHostFileUpTo(file, static_cast<std::size_t>(most), copy.bytes));
    CloseHostFile(file);
    return copy;
}

}  // namespace

SaveName ParseSaveName(HostNameView name) {
    const NativeView native(name.data(), name.size());
    const std::size_t prefix = kPrefix.size();
    if (native.size() <= prefix) {
        return {};
    }
    const std::optional<std::string> head = AsciiOf(native.substr(0, prefix));
    if (!head || *head != kPrefix) {
        return {};
    }
    // The tag and the word are ASCII; the target's name may be anything after them.
    std::string rest;
    std::size_t at = prefix;
    int dots = 0;
    // Stops just past the second dot. For ".kelconf-42-00ab12cd.new.A.TXT", rest becomes
    // "42-00ab12cd.new." and at points to the 'A', so dots within the target's name do not matter.
    for (; at < native.size() && dots < 2; ++at) {
        const auto character = native[at];
        if (character < 0x20 || character > 0x7e) {
            return {};
        }
        if (character == '.') {
            ++dots;
        }
        rest += static_cast<char>(character);
    }
    // Must come before the tag is parsed: "12-3" is a valid tag too, and "tmp" is no word of the
    // table, so the name would end up as kNone.
    if (IsEarlierName(rest) && at == native.size()) {
        return {SaveNameKind::kEarlier, {}, {}};
    }
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos || !IsTag(std::string_view(rest).substr(0, dot))) {
        return {};
    }
    const std::string tag = rest.substr(0, dot);
    std::string word = rest.substr(dot + 1);
    // The second dot, if there was one, is the last character of word and shows that a target's
    // name should follow.
    const bool has_target = !word.empty() && word.back() == '.';
    if (has_target) {
        word.pop_back();
    }
    for (const KindWord& kind : kKindWords) {
        // Refuses a known word in the wrong form, such as ".new" without a target or ".journal.X"
        // with one.
        if (word != kind.word || has_target != kind.names_target) {
            continue;
        }
        if (!has_target) {
            return at == native.size() ? SaveName{kind.kind, tag, {}} : SaveName{};
        }
        if (at == native.size()) {
            return {};
        }
        return {kind.kind, tag, std::filesystem::path(NativeString(native.substr(at)))};
    }
    return {};
}

// Unforeseeable enough that names made in advance cannot stand in the way of a save.
std::string NewSaveTag() {
    static unsigned long counter = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The counter makes two calls within one clock tick start from different words.
    std::uint64_t word = static_cast<std::uint64_t>(now) ^
                         (static_cast<std::uint64_t>(HostProcessNumber()) << 32) ^
                         (static_cast<std::uint64_t>(++counter) * 0x9e3779b97f4a7c15ULL);
    // Only the low 32 bits go into the tag, while the process number was put into the high ones.
    // The right shifts bring the high bits down; the multiplication only carries bits upward.
    word ^= word >> 31;
    word *= 0xbf58476d1ce4e5b9ULL;
    word ^= word >> 29;
    char tag[48];
    std::snprintf(tag, sizeof tag, "%lu-%08x", HostProcessNumber(),
                  static_cast<unsigned>(word & 0xffffffffu));
    return tag;
}

// A target must be given for kNew, kOld and kAdded, and for no other kind, or ParseSaveName will
// not accept the name. Only the last part of the target's path is used.
std::filesystem::path SaveNameIn(const std::filesystem::path& folder, const std::string& tag,
                                 SaveNameKind kind, const std::filesystem::path& target) {
    std::string word;
    for (const KindWord& known : kKindWords) {
        if (known.kind == kind) {
            word = known.word;
        }
    }
    std::filesystem::path name(std::string(kPrefix) + tag + "." + word);
    if (!target.empty()) {
        name += ".";
        name += target.filename();
    }
    return folder / name;
}

std::string EncodeSavePlan(const SavePlan& plan) {
    std::string text = std::string(kFirstLine) + "\n";
    for (const std::filesystem::path& folder : plan.folders) {
        text += "folder " + EscapedPath(folder) + "\n";
    }
    for (const std::filesystem::path& pointer : plan.pointers) {
        text += "pointer " + EscapedPath(pointer) + "\n";
    }
    for (const std::filesystem::path& made : plan.made_folders) {
        text += "made " + EscapedPath(made) + "\n";
    }
    for (const PlannedErasure& erasure : plan.erasures) {
        text += ErasureLine(erasure);
    }
    // The closing line comes last, so a text that lost its tail lacks it and is refused by
    // DecodeSavePlan.
    return text + std::string(kLastLine) + "\n";
}

bool DecodeSavePlan(std::string_view text, SavePlan& plan) {
    // Clears what the caller had in the plan. After a false return it may hold the entries decoded
    // before the bad line, so it must not be used.
    plan = {};
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return false;  // cut short
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kFirstLine) {
                return false;
            }
            first = false;
        } else if (line == kLastLine) {
            // Nothing may follow the closing line, and at least one folder is required, since the
            // first one is the journal's own.
            return text.empty() && !plan.folders.empty();
        } else if (!DecodeLine(FieldsOf(line), plan)) {
            return false;
        }
    }
    // Reached for an empty text, or when whole lines ran out before the closing one.
    return false;
}

bool ReadSavePlan(const std::filesystem::path& journal, SavePlan& plan) {
    const HostTextRead read = ReadHostTextFile(journal, kMostJournalBytes);
    // When the read is not done, decoding is skipped and the plan keeps what it held before.
    return read.done && DecodeSavePlan(read.text, plan);
}

// The new bytes seen at the old copy's place make it the file saved, reached otherwise;
// the bytes read make it another file, unless they are the new bytes too: then only
// another file number on the same device tells it apart.
HostOldCopyFate JudgeOldHostCopy(const PlannedErasure& copy, const FileStamp& written_stamp) {
    const HostEntryStatus status = StatHostEntry(copy.path);
    if (status.kind == HostEntryKind::kMissing) {
        return HostOldCopyFate::kGone;
    }
    if (status.kind != HostEntryKind::kFile) {
        return HostOldCopyFate::kChanged;
    }
    if (IsSameFile(status.stamp, written_stamp)) {
        return HostOldCopyFate::kIsSaved;
    }
    // One byte beyond the longer length reveals a file that has grown: with 100 bytes read and 120
    // new, up to 121 are asked for, and a size of 121 cannot match 120.
    const CopyBytes now = ReadCopy(copy.path, std::max(copy.read_length, copy.new_length) + 1);
    if (!now.read) {
        return HostOldCopyFate::kUndecided;
    }
    const bool holds_new =
        now.bytes.size() == copy.new_length && DigestOf(now.bytes) == copy.new_digest;
    const bool holds_read =
        StartsAsDigested(now.bytes, copy.read_length, copy.read_digest, copy.read_to_end);
    if (holds_new && !holds_read) {
        return HostOldCopyFate::kIsSaved;
    }
    if (!holds_read) {
        return HostOldCopyFate::kChanged;
    }
    // IsSameFile has already said no, so an equal device other than 0 means two separate files.
    // With device 0 or two different devices, the same file might have been reached by another
    // way, and the copy is left undecided.
    if (holds_new && !(status.stamp.device == written_stamp.device && written_stamp.device != 0)) {
        return HostOldCopyFate::kUndecided;
    }
    return HostOldCopyFate::kNotJudged;
}
