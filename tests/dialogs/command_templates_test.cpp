/*
 * Checks how a command template is shown and how one is read from typed lines. Reading looks the
 * program up, puts its full path in front of the arguments, cuts the result to length and only
 * then turns keywords into one-byte codes; showing turns codes back into words. The fixture
 * supplies a temporary drive and a search path, and its Read helper runs one reading and returns
 * both the template and the transcript.
 */
#include "dialogs/command_templates.h"

#include <gtest/gtest.h>

#include <string>

#include "demo_installation.h"
#include "support/temp_drive.h"
#include "support/typed_console.h"

namespace {

// Only the first \x9D becomes its word; the second is written as a plain character, which the
// transcript gives as ¥.
TEST(ShowCommandTemplate, WritesTheWordsAndALineEnd) {
    TypedConsole typed("");
    ShowCommandTemplate(typed.console, "C:\\TOOLS\\PACK.EXE a \x9D \x9D");
    EXPECT_EQ(typed.Transcript(), "C:\\TOOLS\\PACK.EXE a filename ¥\n");
}

// C:\WORK is current; PATH names C:\TOOLS (UNPACK.EXE, PACK.EXE) and C:\FILES (ZIP.EXE).
class ReadCommandTemplateTest : public ::testing::Test {
  protected:
    ReadCommandTemplateTest() {
        drive_.MakeFolder("C:\\WORK");
        WriteDemoTools(drive_.Host("C:\\TOOLS"));
        drive_.WriteFile("C:\\FILES\\ZIP.EXE", "\xCD\x20");
        // The current directory holds no program, so those found in these tests come from the path
        // list.
        ChangeDirectory(drive_.view(), "C:\\WORK");
        drive_.view().path_variable = "C:\\TOOLS;C:\\FILES";
    }

    // Reads one template from the typed lines; gives the template and the transcript.
    std::pair<std::string, std::string> Read(const std::string& lines, std::string command_template,
                                             EmptyAnswer empty_answer) {
        TypedConsole typed(lines);
        ReadCommandTemplate(typed.console, drive_.view(), command_template, empty_answer);
        return {command_template, typed.Transcript()};
    }

    TempDrive drive_;
};

TEST_F(ReadCommandTemplateTest, StoresTheProgramFoundWithItsKeywordsEncoded) {
    struct Case {
        std::string typed;
        std::string command_template;
    };
    // The 79 characters include the full path and the blank after it, 18 for PACK.EXE. With 57
    // letters that makes 75, which leaves room for " top"; with 56 it makes 74, and " file" just
    // fits.
    const Case cases[] = {
        {"unpack -x filename topath", "C:\\TOOLS\\UNPACK.EXE -x \x9D \x9E"},
        {"pack a FileName file -r", "C:\\TOOLS\\PACK.EXE a \x9D \x9F -r"},
        // The keyword in the program's path takes the code; the one typed stays text.
        {"zip a file", "C:\\\x9FS\\ZIP.EXE a file"},
        {"pack", "C:\\TOOLS\\PACK.EXE "},
        // Cut to 79 characters first: "topath" cut short stays text ...
        {"pack " + std::string(57, 'a') + " topath",
         "C:\\TOOLS\\PACK.EXE " + std::string(57, 'a') + " top"},
        // ... and "filename" cut to "file" is FILE.
        {"pack " + std::string(56, 'a') + " filename",
         "C:\\TOOLS\\PACK.EXE " + std::string(56, 'a') + " \x9F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto [command_template, transcript] =
            Read(c.typed + "\n", "old", EmptyAnswer::kRefused);
        EXPECT_EQ(command_template, c.command_template);
        EXPECT_EQ(transcript, c.typed + "\n");
    }
}

TEST_F(ReadCommandTemplateTest, RefusesAnEmptyAnswerAsOftenAsItIsGiven) {
    // Empty and unknown answers alternate to show that each gets its own message and that neither
    // ends the reading.
    const auto [command_template, transcript] =
        Read("\nnosuch\n\nunpack x\n", "old", EmptyAnswer::kRefused);
    EXPECT_EQ(command_template, "C:\\TOOLS\\UNPACK.EXE x");
    EXPECT_EQ(transcript, R"(
You must type something !
nosuch
Program not found, try again

You must type something !
unpack x
)");
}

TEST_F(ReadCommandTemplateTest, KeepsTheTemplateOnAnEmptyAnswerWhereThatIsAllowed) {
    const auto [kept, quiet] =
        Read("\n", "C:\\TOOLS\\PACK.EXE a \x9D", EmptyAnswer::kKeepsTemplate);
    EXPECT_EQ(kept, "C:\\TOOLS\\PACK.EXE a \x9D");
    EXPECT_EQ(quiet, "\n");

    // The failed lookup must leave the template untouched, so that the empty answer after it still
    // finds the old one to keep.
    const auto [after_retry, transcript] =
        Read("nosuch\n\n", "C:\\TOOLS\\PACK.EXE a \x9D", EmptyAnswer::kKeepsTemplate);
    EXPECT_EQ(after_retry, "C:\\TOOLS\\PACK.EXE a \x9D");
    EXPECT_EQ(transcript, "nosuch\nProgram not found, try again\n\n");
}

}  // namespace
