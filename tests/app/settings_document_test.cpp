/*
 * Checks how a JSON settings document becomes a list of keys with text values, archivers and host
 * keys, or an error that names the place at fault. The first test reads one full document and some
 * partial ones, and looks at the flags that tell a key that was given from one left out. The
 * second reads one faulty document after another and compares the exact error text.
 */
#include "app/settings_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One string for each entry lets a single comparison cover the keys, the values, their order and
// their number.
std::vector<std::string> ValuesOf(const SettingsDocument& document) {
    std::vector<std::string> values;
    for (const DocumentValue& value : document.values) {
        values.push_back(value.key + "=" + value.value);
    }
    return values;
}

// The values come in the order in which they are taken, whatever the document's order.
TEST(SettingsDocument, TakesEachValueUnderItsKeyInTheOrderOfTheReport) {
    // The raw string passes both backslashes of each pair on to JSON, which reads them as one. The
    // expected C++ strings below are escaped once and so hold the same text.
    const DocumentReading reading = ReadSettingsDocument(R"({
        "archivers": [{"extension": "zip", "third": "", "file_list": true}, {"extension": "RAR"}],
        "display_options": {"sort": 6, "time": true, "value": 37, "columns": "4"},
        "colours": [{"name": "window border", "value": "$1F"}, {"name": "normal text", "value": -1},
                    {"name": "bright text"}],
        "files": {}, "editor": "q -x", "path": "C:\\", "kel_directory": "C:\\KEL\\"
    })");
    ASSERT_EQ(reading.error, "");
    const SettingsDocument& document = reading.document;
    // Numbers and booleans arrive as text, and "$1F" is not converted. The bright text entry has
    // no value and leaves nothing in the list. The whole byte, 37, precedes columns, sort and
    // time, so that applying the list in order lets those three change its bits.
    EXPECT_EQ(ValuesOf(document),
              (std::vector<std::string>{"kel_directory=C:\\KEL\\", "editor=q -x",
                                        "colours.window_border=$1F", "colours.normal_text=-1",
                                        "display_options.value=37", "display_options.columns=4",
                                        "display_options.sort=6", "display_options.time=true"}));
    EXPECT_TRUE(document.display_value_given);
    // These keys are accepted but give no values, and their order is fixed too: the document has
    // files before path.
    EXPECT_EQ(document.host_keys, (std::vector<std::string>{"path", "files"}));
    ASSERT_TRUE(document.archivers_given);
    ASSERT_EQ(document.archivers.size(), 2u);
    EXPECT_EQ(document.archivers[0].extension, "zip");
    // An absent command is nullopt, while the empty string given for third is a value of its own.
    // The same holds for file_list, where nullopt differs from false.
    EXPECT_EQ(document.archivers[0].commands[0], std::nullopt);
    EXPECT_EQ(document.archivers[0].commands[2], std::optional<std::string>(""));
    EXPECT_EQ(document.archivers[0].file_list, std::optional<bool>(true));
    EXPECT_EQ(document.archivers[1].file_list, std::nullopt);

    const DocumentReading partial =
        ReadSettingsDocument(R"({"display_options": {"sort": "name"}})");
    EXPECT_EQ(partial.error, "");
    EXPECT_EQ(ValuesOf(partial.document), std::vector<std::string>{"display_options.sort=name"});
    EXPECT_FALSE(partial.document.display_value_given);
    EXPECT_FALSE(partial.document.archivers_given);
    // An empty list counts as given, unlike the document above that has no archivers key.
    EXPECT_TRUE(ReadSettingsDocument(R"({"archivers": []})").document.archivers_given);
}

TEST(SettingsDocument, NamesTheKeyOfWhatIsWrong) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The first two errors carry the JSON parser's own wording, so they change if that does.
    // Elsewhere the error starts with the path of the key: a list entry is named by its index, as
    // in colours[1].name, but a bad colour value by the colour's key, colours.normal_text.
    const Case cases[] = {
        {"{\n  \"editor\": \"q\",\n}",
         "not JSON: parse error at line 3, column 1: syntax error while parsing object key - "
         "unexpected '}'; expected string literal"},
        {R"({"colours": [{"name": "normal text", "value": 1e999}]})",
         "not JSON: number overflow parsing '1e999'"},
        {"[]", "the document: an object is needed"},
        {R"({"colors": []})", "colors: no such key"},
        {R"({"display_options": {"sorting": "name"}})", "display_options.sorting: no such key"},
        {R"({"colours": [{"name": "pink", "value": 1}]})",
         "colours[0].name: no colour is named \"pink\""},
        {R"({"colours": [{"name": "normal text"}, {"value": 1}]})",
         "colours[1].name: a string is needed"},
        {R"({"colours": [{"name": "normal text", "shade": 1}]})", "colours[0].shade: no such key"},
        {R"({"colours": {"normal text": 1}})", "colours: a list is needed"},
        {R"({"colours": [{"name": "normal text", "value": 1.5}]})",
         "colours.normal_text: a whole number or a string is needed"},
        {R"({"editor": 5})", "editor: a string is needed"},
        {R"({"kel_directory": null})", "kel_directory: a string is needed"},
        {R"({"display_options": {"time": 1}})",
         "display_options.time: true, false or a string is needed"},
        {R"({"display_options": {"sort": true}})",
         "display_options.sort: a name, a whole number or a string is needed"},
        {R"({"display_options": []})", "display_options: an object is needed"},
        {R"({"archivers": {}})", "archivers: a list is needed"},
        {R"({"archivers": [{"extract": "x"}]})", "archivers[0].extension: a string is needed"},
        {R"({"archivers": [{"extension": "ZIP", "third": null}]})",
         "archivers[0].third: a string is needed"},
        {R"({"archivers": [{"extension": "ZIP", "file_list": "yes"}]})",
         "archivers[0].file_list: true or false is needed"},
        {R"({"archivers": [{"extension": "ZIP", "mode": 1}]})", "archivers[0].mode: no such key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadSettingsDocument(c.json).error, c.error);
    }
}

}  // namespace
