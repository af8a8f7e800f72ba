/*
 * Works out where the DOS emulators' configuration files may lie and which of them exist.
 * PlacesInOrder turns the caller's folders into one ordered list, and both public searches read
 * that list, so the places shown to a user are those looked at. FindDefaultConfigs checks the
 * places on disk, opening up a pattern through Matches, which orders the files by the version in
 * their names. No state is kept between calls, and a place that is missing simply adds nothing.
 */
#include "app/emulator_config_search.h"

#include <algorithm>
#include <system_error>

#include "platform/plain_text.h"

namespace {

namespace fs = std::filesystem;

// One place: a file (or folder) by name, or the files of a folder named prefix*suffix.
struct Place {
    fs::path folder;
    // Without pattern this is the whole name, and suffix stays empty.
    std::string prefix;
    std::string suffix;  // with pattern, what follows the "*"
    bool pattern = false;
    bool drive_folder = false;
};

Place FilePlace(const fs::path& folder, const std::string& name) {
    return {folder, name, "", false, false};
}

Place PatternPlace(const fs::path& folder, const std::string& prefix, const std::string& suffix) {
    return {folder, prefix, suffix, true, false};
}

std::vector<Place> PlacesInOrder(const ConfigPlaces& places) {
    std::vector<Place> order = {FilePlace(places.working_directory, "dosbox.conf"),
                                FilePlace(places.working_directory, "dosbox-x.conf")};
    // An empty setting must be skipped, since a path built from it would be relative and lead into
    // the working directory.
    if (!places.application_data.empty()) {
        const fs::path folder = fs::path(places.application_data) / "DOSBox";
        order.push_back(FilePlace(folder, "dosbox-staging.conf"));
        order.push_back(PatternPlace(folder, "dosbox-", ".conf"));
    }
    const fs::path given_config_home(places.config_home);
    const bool config_home_usable = given_config_home.is_absolute();
    // With neither an absolute config_home nor a home, the places below would all be relative, so
    // the list ends here.
    if (!config_home_usable && places.home.empty()) {
        return order;
    }
    const fs::path config_home =
        config_home_usable ? given_config_home : fs::path(places.home) / ".config";
    order.push_back(FilePlace(config_home / "dosbox", "dosbox-staging.conf"));
    if (!places.home.empty()) {
        const fs::path home(places.home);
        order.push_back(FilePlace(home / ".dosbox", "dosbox-staging.conf"));
        order.push_back(PatternPlace(home / ".dosbox", "dosbox-", ".conf"));
    }
    order.push_back(PatternPlace(config_home / "dosbox-x", "dosbox-x", ".conf"));
    if (!places.home.empty()) {
        order.push_back({fs::path(places.home) / ".dosemu", "drive_c", "", false, true});
    }
    return order;
}

// Anything but a folder: a name that is no regular file is passed over when it is read, with
// a note, rather than silently here.
bool IsConfigCandidate(const fs::path& path) {
    // The error code keeps a failing lookup from throwing. Links are followed, so a link to a
    // folder is refused and a dangling one counts as missing.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return fs::exists(status) && !fs::is_directory(status);
}

// The text between prefix and suffix: "dosbox-0.74-3.conf" with "dosbox-" and ".conf" gives
// "0.74-3". The name must have passed the tests in Matches, or the subtraction would wrap around.
std::string VersionPart(const std::string& name, const Place& place) {
    return name.substr(place.prefix.size(),
                       name.size() - place.prefix.size() - place.suffix.size());
}

std::vector<fs::path> Matches(const Place& place) {
    std::vector<fs::path> found;
    std::error_code error;
    // A folder that cannot be opened gives an empty result; an error on the way ends the loop and
    // keeps what was found before it.
    for (fs::directory_iterator entry(place.folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() >= place.prefix.size() + place.suffix.size() &&
            name.starts_with(place.prefix) && name.ends_with(place.suffix) &&
            IsConfigCandidate(entry->path())) {
            found.push_back(entry->path());
        }
    }
    std::sort(found.begin(), found.end(), [&place](const fs::path& a, const fs::path& b) {
        const std::string version_a = VersionPart(a.filename().string(), place);
        const std::string version_b = VersionPart(b.filename().string(), place);
        // Versions can be equal under different names, such as "0.74" and "0.074"; the path then
        // decides, so the result does not depend on the order in which the folder is read.
        return IsNewerVersion(version_a, version_b) ||
               (!IsNewerVersion(version_b, version_a) && a < b);
    });
    return found;
}

// The number that starts at position, without its leading zeros; position moves past it.
std::string_view TakeNumber(std::string_view text, std::size_t& position) {
    // The last digit stays even when it is a zero: "007" gives "7" and "000" gives "0".
    while (position + 1 < text.size() && text[position] == '0' &&
           IsDecimalDigit(text[position + 1])) {
        ++position;
    }
    const std::size_t start = position;
    while (position < text.size() && IsDecimalDigit(text[position])) {
        ++position;
    }
    return text.substr(start, position - start);
}

// Below 0 when a is older, above 0 when it is newer. A number counts as newer than a word.
int CompareVersions(std::string_view a, std::string_view b) {
    // Both texts are walked side by side, other characters one at a time and digits a whole number
    // at a time.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digit_a = IsDecimalDigit(a[i]);
        const bool digit_b = IsDecimalDigit(b[j]);
        // This puts "dosbox-0.74.conf" before "dosbox-staging.conf" when one pattern matches both.
        if (digit_a != digit_b) {
            return digit_a ? 1 : -1;
        }
        if (!digit_a) {
            if (a[i] != b[j]) {
                return a[i] < b[j] ? -1 : 1;
            }
            ++i;
            ++j;
            continue;
        }
        const std::string_view number_a = TakeNumber(a, i);
        const std::string_view number_b = TakeNumber(b, j);
        // Without leading zeros the longer number is the larger: "10" beats "9". Numbers are never
        // converted, so their length cannot overflow anything; at equal length, text order is
        // number order.
        if (number_a.size() != number_b.size()) {
            return number_a.size() < number_b.size() ? -1 : 1;
        }
        if (const int order = number_a.compare(number_b); order != 0) {
            return order;
        }
    }
    // The text with something left over is newer, so "0.74" against "0.74-3" gives -1; two used up
    // together give 0.
    return (i < a.size() ? 1 : 0) - (j < b.size() ? 1 : 0);
}

}  // namespace

std::vector<std::string> DefaultConfigPlaces(const ConfigPlaces& places) {
    std::vector<std::string> shown;
    for (const Place& place : PlacesInOrder(places)) {
        const std::string name = place.pattern ? place.prefix + "*" + place.suffix : place.prefix;
        shown.push_back((place.folder / name).string());
    }
    return shown;
}

std::vector<ConfigCandidate> FindDefaultConfigs(const ConfigPlaces& places) {
    std::vector<ConfigCandidate> found;
    // A file can be reached twice, as "dosbox-staging.conf" is by its own name and by
    // "dosbox-*.conf"; it keeps its first, earlier position. Paths are compared as written,
    // without resolving links.
    const auto add = [&found](const fs::path& path, bool drive_folder) {
        const bool seen = std::any_of(found.begin(), found.end(),
                                      [&path](const ConfigCandidate& c) { return c.path == path; });
        if (!seen) {
            found.push_back({path, drive_folder});
        }
    };
    std::error_code error;
    for (const Place& place : PlacesInOrder(places)) {
        if (place.pattern) {
            for (const fs::path& match : Matches(place)) {
                add(match, false);
            }
            continue;
        }
        const fs::path path = place.folder / place.prefix;
        // The two kinds are opposites: a drive place counts only as a folder, the others only when
        // they are not one.
        if (place.drive_folder ? fs::is_directory(path, error) : IsConfigCandidate(path)) {
            add(path, place.drive_folder);
        }
    }
    return found;
}

bool IsNewerVersion(std::string_view a, std::string_view b) {
    return CompareVersions(a, b) > 0;
}
