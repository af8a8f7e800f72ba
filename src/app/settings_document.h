#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A JSON document of settings for --apply, in the form that --show=json prints, taken apart
// before the installation is looked at. Any key may be left out, and nested objects may be
// partial.

// One value, under the key that --set takes for it.
struct DocumentValue {
    std::string key;    // "colours.normal_text"
    std::string value;  // as text: a string as it is, a number in decimal, true or false
};

// One item of the archivers' list; a command left out is none.
struct DocumentArchiver {
    std::string extension;
    std::array<std::optional<std::string>, 3> commands{};  // by ArchiverCommand
    std::optional<bool> file_list;
};

struct SettingsDocument {
    // drives, path, current_directory, files and problems: passed over
    std::vector<std::string> host_keys;
    // kel_directory, editor, the colours in the document's order, then display_options.value
    // before the named display options: the order in which they are taken.
    std::vector<DocumentValue> values;
    bool display_value_given = false;  // which the named display options must agree with
    bool archivers_given = false;      // the whole table, in its order
    std::vector<DocumentArchiver> archivers;
};

// The document, or why it is none: "not JSON: ...", "colours[2].name: no colour is named
// \"pink\"", "editor: a string is needed".
struct DocumentReading {
    SettingsDocument document;
    std::string error;
};
DocumentReading ReadSettingsDocument(std::string_view json_text);
