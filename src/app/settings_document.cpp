/*
 * Takes a JSON text apart into a SettingsDocument: plain settings become a flat list of key and
 * text, and the archivers a list of their own. ReadSettingsDocument parses the text, then
 * TakeDocument checks the top-level keys and hands each section to its own function. One Reader
 * goes through all of them by reference and gathers the values and the error. A function that
 * returns false has already stored the message, and its caller must return at once, so the first
 * fault is the one reported. Types and names are checked here, but not whether a number is in
 * range or a program exists.
 */
#include "app/settings_document.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/settings_keys.h"
#include "install/setting_words.h"

namespace {

using Json = nlohmann::json;

// Accepted and noted by name, with their contents left unread. Each must stand in kDocumentKeys
// too, since OnlyKeys would otherwise refuse it before TakeDocument notes it.
constexpr std::string_view kHostKeys[] = {"drives", "path", "current_directory", "files",
                                          "problems"};
constexpr std::string_view kDocumentKeys[] = {
    "drives", "path",    "current_directory", "files",     "kel_directory",
    "editor", "colours", "display_options",   "archivers", "problems"};
constexpr std::string_view kColourItemKeys[] = {"name", "value"};
// The whole byte first, then the named options in the order in which they are taken.
constexpr std::string_view kDisplayOptionKeys[] = {"value", "columns", "sort",
                                                   "time",  "hidden",  "preserve_directory"};
constexpr std::string_view kArchiverItemKeys[] = {"extension", "extract", "second", "third",
                                                  "file_list"};

// The JSON types a key may have. A string is good for every one of them; kSortOrder takes the same
// types as kNumberOrString and differs only in the message of NeededFor.
enum class Accepts { kString, kNumberOrString, kBooleanOrString, kSortOrder };

// The document read so far, and the first thing wrong with it.
struct Reader {
    SettingsDocument document;
    // Empty as long as nothing is wrong; this is what the caller of ReadSettingsDocument goes by.
    std::string error;

    // Returns false so that a caller can store the message and give up in one statement. A second
    // call would overwrite the first message.
    bool Fail(const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return false;
    }
};

// Goes by the type the parser gave the number, not by its value: 12 passes, while 12.0 is a
// floating-point number and does not.
bool IsWholeNumber(const Json& value) {
    return value.is_number_integer() || value.is_number_unsigned();
}

const char* NeededFor(Accepts accepts) {
    switch (accepts) {
        case Accepts::kString:
            return "a string is needed";
        case Accepts::kNumberOrString:
            return "a whole number or a string is needed";
        case Accepts::kBooleanOrString:
            return "true, false or a string is needed";
        case Accepts::kSortOrder:
            break;
    }
    return "a name, a whole number or a string is needed";
}

// The value as the text that --set would take for it.
std::optional<std::string> ValueText(const Json& value, Accepts accepts) {
    // Taken out with get, because dump would put the quotes and escapes of JSON around it.
    if (value.is_string()) {
        return value.get<std::string>();
    }
    const bool number = IsWholeNumber(value) &&
                        (accepts == Accepts::kNumberOrString || accepts == Accepts::kSortOrder);
    const bool boolean = value.is_boolean() && accepts == Accepts::kBooleanOrString;
    if (number || boolean) {
        // Without quotes for these types: 12 gives "12" and true gives "true". A negative number
        // passes as well, as "-5".
        return value.dump();
    }
    return std::nullopt;
}

// Appends without looking for an earlier value of the same key, so a colour listed twice gives two
// values, in the document's order.
bool TakeValue(Reader& reader, const std::string& key, const Json& value, Accepts accepts) {
    const std::optional<std::string> text = ValueText(value, accepts);
    if (!text) {
        return reader.Fail(key, NeededFor(accepts));
    }
    reader.document.values.push_back({key, *text});
    return true;
}

// Every key of the object must be one of the names.
template <std::size_t kCount>
bool OnlyKeys(Reader& reader, const std::string& where, const Json& object,
              const std::string_view (&names)[kCount]) {
    // The parser's object is sorted by key, so of several unknown keys the first in that sorting
    // is reported, not the first in the text.
    for (const auto& item : object.items()) {
        if (std::find(std::begin(names), std::end(names), item.key()) == std::end(names)) {
            // At the top level where is empty and the dot is left out: "colour: no such key", but
            // "colours[2].val: no such key".
            return reader.Fail(where + (where.empty() ? "" : ".") + item.key(), "no such key");
        }
    }
    return true;
}

bool TakeColour(Reader& reader, const std::string& where, const Json& item) {
    if (!item.is_object()) {
        return reader.Fail(where, "an object is needed");
    }
    if (!OnlyKeys(reader, where, item, kColourItemKeys)) {
        return false;
    }
    // The test with contains must come first: on a const object, [] with a key that is absent is
    // undefined behaviour.
    if (!item.contains("name") || !item["name"].is_string()) {
        return reader.Fail(where + ".name", "a string is needed");
    }
    const std::string name = item["name"].get<std::string>();
    // The name must match the table's own, blanks included: "normal text" is found, "normal_text"
    // is not. Its place in the table then gives the key through ColourKey.
    const auto entry = std::find(kColourEntryNames.begin(), kColourEntryNames.end(), name);
    if (entry == kColourEntryNames.end()) {
        return reader.Fail(where + ".name", "no colour is named \"" + name + "\"");
    }
    // An item with a name alone is valid and changes nothing.
    if (!item.contains("value")) {
        return true;
    }
    const std::string key = ColourKey(static_cast<std::size_t>(entry - kColourEntryNames.begin()));
    return TakeValue(reader, key, item["value"], Accepts::kNumberOrString);
}

// Places in messages count from 0, so "colours[2]" is the third item.
bool TakeColours(Reader& reader, const Json& colours) {
    if (!colours.is_array()) {
        return reader.Fail("colours", "a list is needed");
    }
    for (std::size_t at = 0; at < colours.size(); ++at) {
        if (!TakeColour(reader, "colours[" + std::to_string(at) + "]", colours[at])) {
            return false;
        }
    }
    return true;
}

Accepts DisplayOptionAccepts(std::string_view name) {
    if (name == "sort") {
        return Accepts::kSortOrder;
    }
    if (name == "value" || name == "columns") {
        return Accepts::kNumberOrString;
    }
    return Accepts::kBooleanOrString;
}

bool TakeDisplayOptions(Reader& reader, const Json& options) {
    if (!options.is_object()) {
        return reader.Fail("display_options", "an object is needed");
    }
    if (!OnlyKeys(reader, "display_options", options, kDisplayOptionKeys)) {
        return false;
    }
    reader.document.display_value_given = options.contains("value");
    // Walks the table of names rather than the object, so "value" is stored before the named
    // options wherever it stands in the text.
    for (const std::string_view name : kDisplayOptionKeys) {
        const std::string key(name);
        if (options.contains(key) && !TakeValue(reader, "display_options." + key, options[key],
                                                DisplayOptionAccepts(name))) {
            return false;
        }
    }
    return true;
}

bool TakeArchiver(Reader& reader, const std::string& where, const Json& item) {
    if (!item.is_object()) {
        return reader.Fail(where, "an object is needed");
    }
    if (!OnlyKeys(reader, where, item, kArchiverItemKeys)) {
        return false;
    }
    if (!item.contains("extension") || !item["extension"].is_string()) {
        return reader.Fail(where + ".extension", "a string is needed");
    }
    // Filled on the side and stored only when every field has passed, so a refused item leaves no
    // half entry in the list.
    DocumentArchiver archiver;
    archiver.extension = item["extension"].get<std::string>();
    for (const ArchiverCommand command :
         {ArchiverCommand::kExtract, ArchiverCommand::kSecond, ArchiverCommand::kThird}) {
        const std::string name(PlaceOf(command).name);
        // A command left out stays without a value, which differs from one given as an empty
        // string.
        if (!item.contains(name)) {
            continue;
        }
        if (!item[name].is_string()) {
            return reader.Fail(where + "." + name, "a string is needed");
        }
        // The enum value is the index, so the array needs a slot for every ArchiverCommand.
        archiver.commands[static_cast<std::size_t>(command)] = item[name].get<std::string>();
    }
    if (item.contains("file_list")) {
        if (!item["file_list"].is_boolean()) {
            return reader.Fail(where + ".file_list", "true or false is needed");
        }
        archiver.file_list = item["file_list"].get<bool>();
    }
    reader.document.archivers.push_back(std::move(archiver));
    return true;
}

bool TakeArchivers(Reader& reader, const Json& archivers) {
    if (!archivers.is_array()) {
        return reader.Fail("archivers", "a list is needed");
    }
    // Set before the items are read, so that an empty list can be told from a document without the
    // key.
    reader.document.archivers_given = true;
    for (std::size_t at = 0; at < archivers.size(); ++at) {
        if (!TakeArchiver(reader, "archivers[" + std::to_string(at) + "]", archivers[at])) {
            return false;
        }
    }
    return true;
}

bool TakeDocument(Reader& reader, const Json& document) {
    if (!document.is_object()) {
        return reader.Fail("the document", "an object is needed");
    }
    if (!OnlyKeys(reader, "", document, kDocumentKeys)) {
        return false;
    }
    for (const std::string_view key : kHostKeys) {
        if (document.contains(std::string(key))) {
            reader.document.host_keys.emplace_back(key);
        }
    }
    // The order of the values is fixed here and below, whatever the order of the keys in the text.
    for (const char* key : {"kel_directory", "editor"}) {
        if (document.contains(key) && !TakeValue(reader, key, document[key], Accepts::kString)) {
            return false;
        }
    }
    // A section left out counts as success. The first section that fails ends the chain, so the
    // later ones are not read.
    return (!document.contains("colours") || TakeColours(reader, document["colours"])) &&
           (!document.contains("display_options") ||
            TakeDisplayOptions(reader, document["display_options"])) &&
           (!document.contains("archivers") || TakeArchivers(reader, document["archivers"]));
}

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string ParseErrorText(const Json::exception& error) {
    const std::string text = error.what();
    // The 2 skips the bracket and the blank after it. A message without such a prefix is passed on
    // whole.
    const std::size_t end = text.find("] ");
    return end == std::string::npos ? text : text.substr(end + 2);
}

}  // namespace

DocumentReading ReadSettingsDocument(std::string_view json_text) {
    Json document;
    try {
        document = Json::parse(json_text);
    } catch (const Json::exception& error) {  // a syntax error, or a number out of range
        return {{}, "not JSON: " + ParseErrorText(error)};
    }
    Reader reader;
    // The result can be dropped, since false goes with a message in reader.error. After a failure
    // the document still holds what was read before it, so the error has to be looked at first.
    TakeDocument(reader, document);
    return {std::move(reader.document), std::move(reader.error)};
}
