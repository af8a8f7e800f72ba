#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/show_report.h"
#include "install/archiver_entries.h"
#include "install/installation_state.h"
#include "install/main_image.h"

// The keys by which a script names the settings, as the report of --show=json names them:
// "editor", "kel_directory", "colours.normal_text", "display_options.sort",
// "archivers.ZIP.extract", and "archivers.ZIP" for the whole entry.

enum class SettingKind {
    kEditor,
    kKelDirectory,
    kColour,
    kDisplayValue,  // the whole display-options byte
    kColumns,
    kSort,
    kTime,
    kHidden,
    kPreserveDirectory,
    kArchiverCommand,  // archivers.EXT.extract, .second or .third
    kArchiver,         // archivers.EXT, which only --unset takes
};

enum class ArchiverCommand { kExtract, kSecond, kThird };

// Where each command of an archiver has its name, its template and its shown form, in the
// order of ArchiverCommand.
struct ArchiverCommandPlace {
    std::string_view name;  // "extract", "second", "third"
    std::string ArchiverEntry::*stored;
    std::string ShownArchiver::*shown;
};
inline constexpr ArchiverCommandPlace kArchiverCommandPlaces[] = {
    {"extract", &ArchiverEntry::extract_command, &ShownArchiver::extract},
    {"second", &ArchiverEntry::second_command, &ShownArchiver::second},
    {"third", &ArchiverEntry::third_command, &ShownArchiver::third},
};
inline const ArchiverCommandPlace& PlaceOf(ArchiverCommand command) {
    return kArchiverCommandPlaces[static_cast<std::size_t>(command)];
}

struct SettingKey {
    SettingKind kind = SettingKind::kEditor;
    std::size_t colour = 0;      // kColour: the entry of the colour table
    ExtensionSlot extension{};   // the archiver kinds: the extension as the table keeps it
    std::string extension_text;  // as given, UTF-8
    ArchiverCommand command = ArchiverCommand::kExtract;
};

inline bool NamesDisplayOption(SettingKind kind) {
    return kind >= SettingKind::kColumns && kind <= SettingKind::kPreserveDirectory;
}

// The key, or why the text names none ("no such key").
struct KeyReading {
    std::optional<SettingKey> key;
    std::string error;
};
KeyReading ReadSettingKey(std::string_view text);

// "colours.normal_text" for entry 0 of the colour table: its name with "_" for each blank.
std::string ColourKey(std::size_t entry);
// "archivers.ZIP" as the key of an archiver names it.
std::string ArchiverKey(const SettingKey& key);

// The usage error of the argument of --get KEY, --set KEY=VALUE or --unset KEY, whole
// ("--unset editor: only archivers.EXT can be unset"); empty when it is right.
std::string GetArgumentError(std::string_view key);
std::string SetArgumentError(std::string_view argument);
std::string UnsetArgumentError(std::string_view key);

// "KEY=VALUE" taken apart at its first "=".
struct KeyAndValue {
    std::string key;
    std::string value;
};
KeyAndValue SplitKeyAndValue(std::string_view argument);

// The value in force as --get prints it, in UTF-8 and in the report's words: text as shown
// (placeholder codes as their keywords), numbers in decimal, "true" or "false". Nothing for
// an archiver whose extension is not in the table.
std::optional<std::string> ShownSettingValue(const InstallationState& state, const SettingKey& key);
// One display option of the byte as a value of its key: "2", "size", "true", "37".
std::string ShownDisplayOption(std::uint8_t display_options, SettingKind kind);
