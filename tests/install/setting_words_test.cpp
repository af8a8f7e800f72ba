#include "install/setting_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(EncodeKeywords, TurnsTheFirstOccurrenceOfEachKeywordIntoItsCode) {
    struct Case {
        const char* command;
        const char* encoded;
    };
    const Case cases[] = {
        {"C:\\TOOLS\\UNPACK.EXE -x filename topath", "C:\\TOOLS\\UNPACK.EXE -x \x9D \x9E"},
        {"C:\\TOOLS\\PACK.EXE a FileName file -r", "C:\\TOOLS\\PACK.EXE a \x9D \x9F -r"},
        // FILENAME goes first; a second FILENAME then loses its first four letters to FILE.
        {"C:\\TOOLS\\PACK.EXE a filename filename", "C:\\TOOLS\\PACK.EXE a \x9D \x9Fname"},
        {"C:\\TOOLS\\PACK.EXE -profile filename", "C:\\TOOLS\\PACK.EXE -pro\x9F \x9D"},
        {"C:\\TOOLS\\PACK.EXE a FILE file topath TOPATH",
         "C:\\TOOLS\\PACK.EXE a \x9F file \x9E TOPATH"},
        {"C:\\FILES\\ZIP.EXE a file", "C:\\\x9FS\\ZIP.EXE a file"},
        {"C:\\TOOLS\\PACK.EXE xTopathFILENAMEx", "C:\\TOOLS\\PACK.EXE x\x9E\x9Dx"},
        {"C:\\TOOLS\\PACK.EXE a -r", "C:\\TOOLS\\PACK.EXE a -r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(EncodeKeywords(c.command), c.encoded);
    }
}

TEST(DecodePlaceholders, ShowsTheFirstOccurrenceOfEachCodeAsItsWord) {
    struct Case {
        const char* command_template;
        const char* shown;
    };
    const Case cases[] = {
        {"C:\\TOOLS\\UNPACK.EXE -x \x9D \x9E", "C:\\TOOLS\\UNPACK.EXE -x filename topath"},
        {"C:\\TOOLS\\PACK.EXE -pro\x9F \x9D", "C:\\TOOLS\\PACK.EXE -profile filename"},
        {"C:\\TOOLS\\PACK.EXE a \x9D \x9Fname", "C:\\TOOLS\\PACK.EXE a filename filename"},
        // From a command file: the second code stays the byte itself.
        {"C:\\TOOLS\\PACK.EXE a \x9D \x9D \x9F\x9F",
         "C:\\TOOLS\\PACK.EXE a filename \x9D file\x9F"},
        {"C:\\TOOLS\\PACK.EXE a -r", "C:\\TOOLS\\PACK.EXE a -r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_template);
        EXPECT_EQ(DecodePlaceholders(c.command_template), c.shown);
    }
    // Shown in 255 characters: a word pushes the next code past them, and a word that
    // starts within them is cut.
    const std::string filled(252, 'A');
    EXPECT_EQ(DecodePlaceholders(filled + "\x9F\x9D"), filled + "fil");
    EXPECT_EQ(DecodePlaceholders(filled.substr(2) + "\x9F\x9D"), filled.substr(2) + "filef");
}

}  // namespace
