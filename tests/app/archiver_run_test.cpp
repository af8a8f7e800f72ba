/*
 * Types whole sessions into the program's extension menu and checks the saved files byte for byte.
 * Install must come before Run, since it makes the folders and fixes the options from which the
 * expected main image is built. Saving must change the extension table in MAIN.KEL and the command
 * lines in KEL.CFG together, and quitting must leave both alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_installation.h"
#include "install/main_image.h"
#include "support/installation_fixture.h"
#include "support/run_kelconf.h"
#include "support/temp_drive.h"

namespace {

const std::string kMainMenu(kMenuTranscript);

// The demo installation in C:\KEL and its tools in C:\TOOLS, both on PATH; run from C:\WORK.
class ArchiverRunTest : public ::testing::Test {
  protected:
    void Install(const std::vector<std::string>& extensions) {
        options_.extensions = extensions;
        WriteDemoInstallation(drive_.Host("C:\\KEL"), options_);
        WriteDemoTools(drive_.Host("C:\\TOOLS"));
        drive_.MakeFolder("C:\\WORK");
    }

    RunResult Run(const std::string& typed) {
        RunOptions options;
        options.path_variable = "C:\\KEL;C:\\TOOLS";
        return RunKelconf(drive_, "C:\\WORK", typed, options);
    }

    // The demo main image with a new extension table.
    std::vector<std::uint8_t> MainImageWith(const std::string& slots) const {
        // Built from the options last given to Install, so the index and the slots are the only
        // bytes that may differ from the installed image.
        std::vector<std::uint8_t> bytes = MakeDemoMainImage(options_);
        // The index of the last slot, not the count: "ZIP ARJ RAR " has 12 characters in slots of
        // 4, which gives 2. The slots must not be empty, or the index would wrap around.
        bytes[kLastIndexOffset] = static_cast<std::uint8_t>(slots.size() / kExtensionSlotSize - 1);
        std::copy(slots.begin(), slots.end(), bytes.begin() + kExtensionTableOffset);
        return bytes;
    }

    std::string CommandFile() const {
        const std::vector<std::uint8_t> bytes = drive_.ReadFile("C:\\KEL\\KEL.CFG");
        return {bytes.begin(), bytes.end()};
    }

    TempDrive drive_;
    DemoOptions options_;
};

TEST_F(ArchiverRunTest, SavesAddedAndChangedArchivers) {
    Install({"ZIP", "ARJ"});
    // The first line opens the extension menu. Adding rar meets two refusals, for abcd and for an
    // empty extract command. Then rar, zip and arj are changed in turn, and an empty line keeps
    // what was there.
    const RunResult run =
        Run("a\n"
            "a\nabcd\nrar\n\nunpack x filename topath\n\npack a filename file\npack a -r filename "
            "file\n"
            "c\nrar\n\n\n\n\n"
            "c\nzip\n\nn\npack a filename file\npack a -r filename file\n"
            "c\narj\n\ny\npack a filename @c:\\mainkel.dat\n"
            "m\ns\n");

    EXPECT_EQ(run.exit_status, 0) << run.transcript << run.errors;
    EXPECT_NE(run.transcript.find("abcd\nnot a correct ext. Try again\nrar\n"), std::string::npos);
    EXPECT_NE(run.transcript.find("extracting files\n\nYou must type something !\nunpack x"),
              std::string::npos);
    EXPECT_EQ(drive_.ReadFile("C:\\KEL\\MAIN.KEL"), MainImageWith("ZIP ARJ RAR "));
    // Three lines for each extension, in table order. The typed words filename, topath and file
    // are stored as the bytes 9D, 9E and 9F. Answering y for arj gives it a file list, so its
    // third line is empty.
    EXPECT_EQ(CommandFile(),
              "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\n"
              "C:\\TOOLS\\PACK.EXE a \x9D \x9F\r\n"
              "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F\r\n"
              "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\n"
              "C:\\TOOLS\\PACK.EXE a \x9D @c:\\mainkel.dat\r\n"
              "\r\n"
              "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\n"
              "C:\\TOOLS\\PACK.EXE a \x9D \x9F\r\n"
              "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F\r\n");
}

TEST_F(ArchiverRunTest, SavesTheTableAfterDeletesAndADuplicate) {
    Install({"ZIP", "ARJ", "LZH"});
    // The second zip and tar go to the end of the table, then tar and arj are deleted, which
    // leaves ZIP, LZH, ZIP. In the last change the empty answer keeps the file list, so only one
    // more command is asked for.
    const RunResult run =
        Run("a\n"
            "a\nzip\nunpack e filename topath\ny\npack m filename @C:\\MAINKEL.DAT\n"
            "a\ntar\nunpack x filename\n\npack t filename file\npack t -r filename file\n"
            "d\ntar\n"
            "d\narj\n"
            "c\nzip\nunpack t filename\n\n\n"
            "m\ns\n");

    EXPECT_EQ(run.exit_status, 0) << run.transcript << run.errors;
    EXPECT_EQ(drive_.ReadFile("C:\\KEL\\MAIN.KEL"), MainImageWith("ZIP LZH ZIP "));
    // A change by name reaches the first ZIP only: its extract command now has t, while the added
    // one keeps e.
    EXPECT_EQ(CommandFile(),
              "C:\\TOOLS\\UNPACK.EXE t \x9D\r\n"
              "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT\r\n"
              "\r\n"
              "C:\\TOOLS\\UNPACK.EXE x \x9D \x9E\r\n"
              "C:\\TOOLS\\PACK.EXE a \x9D \x9F\r\n"
              "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F\r\n"
              "C:\\TOOLS\\UNPACK.EXE e \x9D \x9E\r\n"
              "C:\\TOOLS\\PACK.EXE m \x9D @C:\\MAINKEL.DAT\r\n"
              "\r\n");
}

TEST_F(ArchiverRunTest, QuitDiscardsTheChangedTable) {
    Install({"ZIP", "ARJ"});
    const std::vector<std::uint8_t> main_image = drive_.ReadFile("C:\\KEL\\MAIN.KEL");
    const std::vector<std::uint8_t> command_file = drive_.ReadFile("C:\\KEL\\KEL.CFG");

    const RunResult run = Run("a\nd\nzip\nm\nq\n");

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    // The second list lacks ZIP, so the delete did happen in memory before q dropped it. Each
    // listed extension ends with the blank of its slot.
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + kMainMenu + R"(a

Current extensions are:
ZIP 
ARJ 

Add an extension
Change an extension
Delete an extension
Main menu

Make your choice d
Give the extension you want to delete
zip

Current extensions are:
ARJ 

Add an extension
Change an extension
Delete an extension
Main menu

Make your choice m
)" + kMainMenu + "q\n");
    EXPECT_EQ(drive_.ReadFile("C:\\KEL\\MAIN.KEL"), main_image);
    EXPECT_EQ(drive_.ReadFile("C:\\KEL\\KEL.CFG"), command_file);
}

}  // namespace
