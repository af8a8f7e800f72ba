/*
 * Reads a settings document from standard input or a host file and applies it to an edit.
 * ReadApplyDocument limits the size, parses the text and puts the source's name before any error.
 * ApplyDocument then takes the values in document order through ChangeSetting, and the archiver
 * list last. A refusal does not stop it: it goes on and returns all of them, while values already
 * taken stay in the edit, so the caller has to look at the returned list before using the edit.
 */
#include "app/applied_document.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/applied_archivers.h"
#include "app/display_option_values.h"
#include "platform/host/host_files.h"
#include "platform/host/host_text_file.h"

namespace {

// A report of --show=json takes a few kilobytes.
constexpr std::size_t kDocumentCapacity = 1024 * 1024;
// Spells out kDocumentCapacity, so the two must change together.
constexpr const char* kTooLarge = "it is larger than 1 MiB";

// All of standard input, within the capacity; false, with why, when it cannot be read (as
// when it is closed) or holds more.
bool ReadStandardInput(std::string& text, std::string& reason) {
    char buffer[4096];
    std::size_t count = 0;
    // Cleared so that a value left by an earlier call is not reported as the reason for a failed
    // read.
    errno = 0;
    // A short read means the end or an error. Exactly 1 MiB is 256 full buffers, after which one
    // more read finds nothing and the text is accepted; a single byte more makes the size 1048577,
    // which is refused below. The text never grows more than one buffer past the capacity.
    do {
        count = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, count);
    } while (count == sizeof buffer && text.size() <= kDocumentCapacity);
    if (std::ferror(stdin)) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be read";
        return false;
    }
    if (text.size() > kDocumentCapacity) {
        reason = kTooLarge;
        return false;
    }
    return true;
}

// A named display option beside the whole byte must say what the byte says of it.
std::optional<SettingRefusal> Disagreement(std::uint8_t given, const SettingKey& key,
                                           const DocumentValue& value, const std::string& origin,
                                           const std::string& given_text) {
    if (ShownDisplayOption(given, key.kind) == value.value) {
        return std::nullopt;
    }
    // A value spelled otherwise than it is shown still agrees if setting it leaves the byte as it
    // is. One that gives no byte at all is let through here, so that ChangeSetting refuses it with
    // its own reason.
    const DisplayOptionsValue taken = DisplayOptionsWith(given, key.kind, value.value);
    if (!taken.display_options || *taken.display_options == given) {
        return std::nullopt;
    }
    return SettingRefusal{origin, "disagrees with display_options.value=" + given_text};
}

}  // namespace

DocumentReading ReadApplyDocument(const std::string& file,
                                  const std::filesystem::path& working_directory) {
    std::string text;
    std::string reason;
    if (file == "-") {
        if (!ReadStandardInput(text, reason)) {
            return {{}, "--apply -: cannot read standard input: " + reason};
        }
    } else {
        std::filesystem::path path = HostPathOfText(file);
        // Relative paths are taken from the folder passed in, which need not be the process's
        // current one.
        if (path.is_relative()) {
            path = working_directory / path;
        }
        HostTextRead read = ReadHostTextFile(path, kDocumentCapacity);
        if (!read.done) {
            return {{},
                    "--apply " + file +
                        ": cannot read it: " + HostTextReadProblem(read, kDocumentCapacity)};
        }
        text = std::move(read.text);
    }
    DocumentReading reading = ReadSettingsDocument(text);
    if (!reading.error.empty()) {
        reading.error = "--apply " + file + ": " + reading.error;
    }
    return reading;
}

std::string HostKeysNote(const std::vector<std::string>& keys) {
    std::string listed;
    for (std::size_t at = 0; at < keys.size(); ++at) {
        // The separator is chosen by place: keys a, b and c give "a, b and c describe", while a
        // alone gives "a describes".
        listed += (at == 0 ? "" : at + 1 == keys.size() ? " and " : ", ") + keys[at];
    }
    return listed + (keys.size() == 1 ? " describes" : " describe") +
           " the host, not the installation, and " + (keys.size() == 1 ? "is" : "are") +
           " passed over";
}

std::vector<SettingRefusal> ApplyDocument(SettingsEdit& edit, DosView& view,
                                          const SettingsDocument& document,
                                          const std::string& origin) {
    std::vector<SettingRefusal> refusals;
    std::optional<std::uint8_t> given_byte;  // display_options.value, once it is taken
    std::string given_text;
    for (const DocumentValue& value : document.values) {
        // The key is dereferenced unchecked, so document.values may hold only keys that
        // ReadSettingKey accepts.
        const SettingKey key = *ReadSettingKey(value.key).key;
        const std::string value_origin = origin + ": " + value.key + "=" + value.value;
        // Applies to the options that follow an accepted whole byte. One that disagrees is
        // skipped, so the byte stays as given.
        if (given_byte && NamesDisplayOption(key.kind)) {
            if (auto refusal = Disagreement(*given_byte, key, value, value_origin, given_text)) {
                refusals.push_back(*refusal);
                continue;
            }
        }
        const std::optional<SettingRefusal> refusal =
            ChangeSetting(edit, view, key, value.value, value_origin);
        if (key.kind == SettingKind::kDisplayValue && !refusal) {
            // Taken from the state after the change, so later options are compared with the byte
            // really set and not with its text.
            given_byte = edit.state.working_display_options;
            given_text = value.value;
        }
        if (refusal) {
            refusals.push_back(*refusal);
        }
    }
    // A document without a list leaves the table alone, whereas an empty list is still passed on
    // as a replacement.
    if (document.archivers_given) {
        for (SettingRefusal& refusal : ApplyArchiverList(edit, view, document.archivers, origin)) {
            refusals.push_back(std::move(refusal));
        }
    }
    return refusals;
}
