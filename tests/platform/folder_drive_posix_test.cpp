#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/folder_drive.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

// A folder's listing tells no kind for a symbolic link; the link is looked at, followed,
// wherever a kind is needed.
TEST(FolderDrive, ALinkIsLookedAtWhereItsKindCounts) {
    TempDrive drive('C');
    drive.WriteFile("C:\\REAL\\LAUNCH.BIN", "launcher");
    drive.MakeFolder("C:\\REAL\\TOOLS");
    drive.MakeFolder("C:\\KEL");
    const fs::path kel = drive.Host("C:\\KEL");
    fs::create_symlink("../REAL/LAUNCH.BIN", kel / "KEL.COM");
    fs::create_directory_symlink("../REAL/TOOLS", kel / "TOOLS");
    fs::create_directory_symlink("../REAL/TOOLS", kel / "MAIN.KEL");
    fs::create_symlink("../REAL/NONE", kel / "KEL.CFG");
    DosView& view = drive.view();

    EXPECT_EQ(SearchFile(view, "KEL.COM", "C:\\KEL"), "C:\\KEL\\KEL.COM");
    EXPECT_EQ(ReadByteImage(view, "C:\\KEL\\KEL.COM", 100).bytes, Bytes("launcher"));
    EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "");  // a folder
    EXPECT_EQ(ReadByteImage(view, "C:\\KEL\\MAIN.KEL", 100).failure.reason,
              "a folder is in the way");
    EXPECT_EQ(SearchFile(view, "KEL.CFG", "C:\\KEL"), "");  // a link to nothing
    EXPECT_EQ(ChangeDirectory(view, "C:\\KEL\\TOOLS"), 0);
    EXPECT_EQ(ChangeDirectory(view, "C:\\KEL\\KEL.COM"), 3);
}

// The drive that holds the working directory is told by the folder its root is, however
// the root is named.
TEST(TakeHostWorkingDirectory, ARootNamedThroughALinkHoldsTheFolderItNames) {
    TempDrive drive('C');
    const fs::path root = drive.Root('C');
    fs::create_directories(root / "Real" / "Work");
    fs::create_directory_symlink(root / "Real", root / "Alias");
    MapDrive(drive.view(), FolderDrive('D', root / "Alias"));
    DosView& view = drive.view();

    EXPECT_TRUE(TakeHostWorkingDirectory(view, root / "Real" / "Work"));
    EXPECT_EQ(CurrentDirectory(view), "D:\\WORK");
    EXPECT_TRUE(TakeHostWorkingDirectory(view, root / "Alias" / "Work" / ""));
    EXPECT_EQ(CurrentDirectory(view), "D:\\WORK");
}

TEST(TakeHostWorkingDirectory, ADriveAtTheHostRootHoldsEveryFolderBelowIt) {
    TempDrive drive('C');
    MapDrive(drive.view(), FolderDrive('D', "/"));
    DosView& view = drive.view();
    struct Case {
        const char* working_directory;
        const char* current;
    };
    for (const Case& row :
         {Case{"/", "D:\\"}, Case{"/tmp/..", "D:\\"}, Case{"/tmp/./", "D:\\TMP"}}) {
        EXPECT_TRUE(TakeHostWorkingDirectory(view, row.working_directory)) << row.working_directory;
        EXPECT_EQ(CurrentDirectory(view), row.current) << row.working_directory;
    }
}

// The file read at the very DOS path written is replaced where it was read, not where a
// later look would find that path: a name made in another case since does not take its
// place.
TEST(WriteFilesTogether, TheFileReadIsReplacedWhereItWasRead) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\kel.cfg", "old\r\n");
    DosView& view = drive.view();
    const TextLinesRead read = ReadTextLines(view, "C:\\KEL\\KEL.CFG", 1, 10);
    ASSERT_FALSE(Failed(read.failure));
    drive.WriteFile("C:\\KEL\\KEL.CFG", "made since\r\n");

    FileToWrite file = TextLinesFile("C:\\KEL\\KEL.CFG", {"new"});
    file.loaded_path = "C:\\KEL\\KEL.CFG";
    file.loaded = read.as_read;
    const FilesWritten written = WriteFilesTogether(view, {file});

    ASSERT_FALSE(Failed(written.failure));
    ASSERT_EQ(written.files.size(), 1u);
    EXPECT_EQ(written.files[0].host_text, drive.Host("C:\\KEL\\kel.cfg").string());
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\kel.cfg"), Bytes("new\r\n"));
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.CFG"), Bytes("made since\r\n"));
}
