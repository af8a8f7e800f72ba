/*
 * Translates between the text of a setting's key and a SettingKey, and gives the value in force
 * for such a key as text. ReadSettingKey picks a reader by the key's prefix. The three argument
 * checks build on it and then refuse the kinds of key that their option does not take.
 * ShownSettingValue goes the other way: it fills a whole report from the installation state and
 * picks one field, so a single value reads exactly as it does in the report.
 */
#include "app/settings_keys.h"

#include <algorithm>
#include <iterator>

#include "app/show_report.h"
#include "install/installation_edits.h"
#include "install/launcher_image.h"
#include "install/setting_words.h"
#include "platform/cp437.h"

namespace {

// The prefixes end in their dot, so a bare "colours" matches none of them and is no key.
constexpr std::string_view kColoursPrefix = "colours.";
constexpr std::string_view kDisplayOptionsPrefix = "display_options.";
constexpr std::string_view kArchiversPrefix = "archivers.";

struct NamedKind {
    std::string_view name;
    SettingKind kind;
};

constexpr NamedKind kDisplayOptionKeys[] = {
    {"value", SettingKind::kDisplayValue}, {"columns", SettingKind::kColumns},
    {"sort", SettingKind::kSort},          {"time", SettingKind::kTime},
    {"hidden", SettingKind::kHidden},      {"preserve_directory", SettingKind::kPreserveDirectory},
};

// A reading holds either a key and an empty error, or no key and an error; Key and NoKey keep it
// so.
KeyReading Key(SettingKey key) {
    return {key, {}};
}

KeyReading NoKey(std::string error = "no such key") {
    return {std::nullopt, std::move(error)};
}

// Takes the whole key, prefix included, unlike the two readers below. It compares with what
// ColourKey builds for each entry, so the rule for blanks is kept in one place.
KeyReading ColourKeyNamed(std::string_view text) {
    for (std::size_t entry = 0; entry < kColourEntryNames.size(); ++entry) {
        if (text == ColourKey(entry)) {
            SettingKey key;
            key.kind = SettingKind::kColour;
            key.colour = entry;
            return Key(key);
        }
    }
    return NoKey();
}

KeyReading DisplayOptionKeyNamed(std::string_view name) {
    for (const NamedKind& named : kDisplayOptionKeys) {
        if (name == named.name) {
            SettingKey key;
            key.kind = named.kind;
            return Key(key);
        }
    }
    return NoKey();
}

// "ZIP", "ZIP.extract": an extension of one to three characters, then the name of one of
// its commands or nothing.
KeyReading ArchiverKeyNamed(std::string_view rest) {
    SettingKey key;
    key.kind = SettingKind::kArchiver;
    // Splits at the last dot: "ZIP.extract" gives the command "extract" and leaves "ZIP". What
    // follows the dot must be a command, so "ZIP.foo" and "ZIP." are no keys.
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view command_name = rest.substr(dot + 1);
        const auto place = std::find_if(
            std::begin(kArchiverCommandPlaces), std::end(kArchiverCommandPlaces),
            [&](const ArchiverCommandPlace& known) { return known.name == command_name; });
        if (place == std::end(kArchiverCommandPlaces)) {
            return NoKey();
        }
        key.kind = SettingKind::kArchiverCommand;
        // The place in the table becomes the enum value, which holds only while the table keeps
        // the order of ArchiverCommand.
        key.command = static_cast<ArchiverCommand>(place - std::begin(kArchiverCommandPlaces));
        rest = rest.substr(0, dot);
    }
    key.extension_text = rest;
    // Converted before it is measured, because the limit is in code page 437 characters: "é" is
    // two bytes in UTF-8 but one there.
    const std::optional<std::string> extension = Utf8ToCp437Exactly(rest);
    if (!extension) {
        return NoKey("the extension holds a character that code page 437 lacks");
    }
    // ExtensionFromText also writes the slot form into key.extension, which later lookups in the
    // table use.
    if (extension->empty() || Refused(ExtensionFromText(*extension, key.extension))) {
        return NoKey("an extension has one to three characters");
    }
    return Key(key);
}

std::string TrueOrFalse(bool value) {
    return value ? "true" : "false";
}

// The whole argument, then why it is wrong.
std::string ArgumentError(std::string_view option, std::string_view argument,
                          std::string_view error) {
    return std::string(option) + " " + std::string(argument) + ": " + std::string(error);
}

}  // namespace

// Matching is exact, letter case included, for every fixed word of a key.
KeyReading ReadSettingKey(std::string_view text) {
    if (text == "editor") {
        // A SettingKey as constructed has the kind kEditor, so this relies on that default in the
        // header.
        return Key({});
    }
    if (text == "kel_directory") {
        SettingKey key;
        key.kind = SettingKind::kKelDirectory;
        return Key(key);
    }
    if (text.starts_with(kColoursPrefix)) {
        return ColourKeyNamed(text);
    }
    if (text.starts_with(kDisplayOptionsPrefix)) {
        return DisplayOptionKeyNamed(text.substr(kDisplayOptionsPrefix.size()));
    }
    if (text.starts_with(kArchiversPrefix)) {
        return ArchiverKeyNamed(text.substr(kArchiversPrefix.size()));
    }
    return NoKey();
}

std::string ColourKey(std::size_t entry) {
    // Throws std::out_of_range for an entry beyond the table.
    std::string name(kColourEntryNames.at(entry));
    std::replace(name.begin(), name.end(), ' ', '_');
    return std::string(kColoursPrefix) + name;
}

// Uses the extension alone, so the key of a single command, archivers.ZIP.extract, also gives
// "archivers.ZIP".
std::string ArchiverKey(const SettingKey& key) {
    return std::string(kArchiversPrefix) + ShownExtension(key.extension);
}

std::string GetArgumentError(std::string_view key) {
    const KeyReading reading = ReadSettingKey(key);
    if (!reading.key) {
        return ArgumentError("--get", key, reading.error);
    }
    // A whole entry has no single value to print; SetArgumentError refuses it likewise.
    if (reading.key->kind == SettingKind::kArchiver) {
        return ArgumentError("--get", key, "name one of its commands: .extract, .second or .third");
    }
    return {};
}

std::string SetArgumentError(std::string_view argument) {
    // Has to be tested before the split, which would turn "editor" into the same key and empty
    // value as "editor=".
    if (argument.find('=') == std::string_view::npos) {
        return ArgumentError("--set", argument, "KEY=VALUE is needed");
    }
    // Only the key is judged here. The value is not looked at, and "editor=" passes.
    const KeyReading reading = ReadSettingKey(SplitKeyAndValue(argument).key);
    if (!reading.key) {
        return ArgumentError("--set", argument, reading.error);
    }
    if (reading.key->kind == SettingKind::kArchiver) {
        return ArgumentError("--set", argument,
                             "name one of its commands: .extract, .second or .third");
    }
    return {};
}

std::string UnsetArgumentError(std::string_view key) {
    const KeyReading reading = ReadSettingKey(key);
    if (!reading.key) {
        return ArgumentError("--unset", key, reading.error);
    }
    // Refuses a single command as well: archivers.ZIP.extract has the kind kArchiverCommand.
    if (reading.key->kind != SettingKind::kArchiver) {
        return ArgumentError("--unset", key, "only archivers.EXT can be unset");
    }
    return {};
}

// Later equals signs belong to the value: "editor=ED /x=1" gives "editor" and "ED /x=1". With the
// sign at the very end the value is empty, and without one the whole text is the key.
KeyAndValue SplitKeyAndValue(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        return {std::string(argument), {}};
    }
    return {std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1))};
}

std::optional<std::string> ShownSettingValue(const InstallationState& state,
                                             const SettingKey& key) {
    ShowReport report;
    ShowSettings(state, report);
    switch (key.kind) {
        case SettingKind::kEditor:
            return report.editor;
        case SettingKind::kKelDirectory:
            return report.kel_directory;
        case SettingKind::kColour:
            return std::to_string(report.colours.at(key.colour).value);
        case SettingKind::kDisplayValue:
        case SettingKind::kColumns:
        case SettingKind::kSort:
        case SettingKind::kTime:
        case SettingKind::kHidden:
        case SettingKind::kPreserveDirectory:
            return ShownDisplayOption(report.display_options, key.kind);
        case SettingKind::kArchiverCommand:
        case SettingKind::kArchiver:
            break;
    }
    // The table gives the index and the report gives the text, so report.archivers must stand in
    // the order of the extension table.
    const int index = FindArchiverExtension(state, key.extension);
    if (index < 0) {
        return std::nullopt;
    }
    const ShownArchiver& archiver = report.archivers.at(static_cast<std::size_t>(index));
    if (key.kind == SettingKind::kArchiver) {
        // For the whole entry the shown extension is returned, so having a value means that the
        // entry exists.
        return archiver.extension;
    }
    // PlaceOf gives a pointer to the member of ShownArchiver that holds this command.
    return archiver.*PlaceOf(key.command).shown;
}

std::string ShownDisplayOption(std::uint8_t display_options, SettingKind kind) {
    const DisplayOptionsChoice choice = DecodeDisplayOptions(display_options);
    switch (kind) {
        case SettingKind::kColumns:
            return choice.four_columns ? "4" : "2";
        case SettingKind::kSort:
            // A sort order beyond the named ones is still shown, as its number, instead of reading
            // past the end of the names.
            if (choice.sort_order < kSortOrderCount) {
                return std::string(kSortOrderNames[static_cast<std::size_t>(choice.sort_order)]);
            }
            return std::to_string(choice.sort_order);
        case SettingKind::kTime:
            return TrueOrFalse(choice.show_time != 0);
        case SettingKind::kHidden:
            return TrueOrFalse(choice.show_hidden != 0);
        case SettingKind::kPreserveDirectory:
            // The stored flag has the opposite sense to the key: 0 means that the directory is
            // preserved, hence "true".
            return TrueOrFalse(choice.not_preserved == 0);
        case SettingKind::kDisplayValue:
        case SettingKind::kEditor:
        case SettingKind::kKelDirectory:
        case SettingKind::kColour:
        case SettingKind::kArchiverCommand:
        case SettingKind::kArchiver:
            break;
    }
    // The whole byte in decimal, for kDisplayValue and for any kind that is not a display option.
    return std::to_string(display_options);
}
