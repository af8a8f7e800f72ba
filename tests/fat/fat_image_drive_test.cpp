// The DOS view on a drive kept in an image: every service it offers a folder drive.
#include "platform/dos/fat_image_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_view.h"
#include "support/fat_tools.h"

namespace {

// Opens the image and returns the mapping with its volume, partition and file system filled in. A
// failure is recorded as a test failure but the mapping is still returned, so a test that follows
// the volume pointer checks it for null first. With kFirstFatPartition the mapping comes back with
// the number of the partition that was chosen.
DriveMapping ImageMapping(char letter, const std::filesystem::path& path, int partition) {
    DriveMapping mapping{letter, {}, false, "--drive"};
    mapping.image = path.string();
    const FatOpenResult opened = OpenImageDrive(mapping, partition);
    EXPECT_FALSE(Failed(opened)) << opened.message;
    return mapping;
}

// The steps share one drive and build on one another, so their order matters: KEL.CFG is read
// before it is erased, and the read-only bit is cleared again before the folder services are
// tried. HasEntry looks at the image apart from the view, which shows that a change reached the
// file and not just the view.
TEST(FatImageDrive, ServesTheDosViewAsAFolderDriveDoes) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    PutFolder(image, "\\KEL\\WORK");
    DosView view;
    MapDrive(view, ImageMapping('A', image.path, kFirstFatPartition));
    view.current_drive = 'A';
    view.path_variable = "A:\\KEL";

    // A relative path in lower case starts from the root here, and the current directory comes
    // back in upper case.
    EXPECT_EQ(ChangeDirectory(view, "kel\\work"), kDosNone);
    EXPECT_EQ(CurrentDirectory(view), "A:\\KEL\\WORK");
    EXPECT_EQ(ChangeDirectory(view, "\\NONE"), kDosPathNotFound);
    // The current directory, WORK, is empty, so the file is found through PATH. The answer joins
    // the folder as PATH spells it with the name as it was asked for.
    EXPECT_EQ(SearchFile(view, "main.kel", GetEnvironment(view, "PATH")), "A:\\KEL\\main.kel");
    // A file in an image has no host path of its own, so its text is the image's path, two colons
    // and the DOS path.
    EXPECT_EQ(PlaceDosFile(view, "A:\\KEL\\KEL.COM").host_text,
              image.path.string() + "::\\KEL\\KEL.COM");

    const ByteImageRead read = ReadByteImage(view, "A:\\KEL\\KEL.COM", 400);
    EXPECT_FALSE(Failed(read.failure)) << read.failure.reason;
    const std::vector<std::uint8_t> launcher = InstallationFiles()[0].bytes;
    // The launcher must hold at least 400 bytes, or begin() + 400 would run past its end.
    EXPECT_EQ(read.bytes, std::vector<std::uint8_t>(launcher.begin(), launcher.begin() + 400));
    // A missing file and a missing folder on the way to it give different errors, and callers can
    // tell them apart.
    EXPECT_EQ(ReadByteImage(view, "A:\\KEL\\NONE.COM", 400).failure.error_number, kDosFileNotFound);
    EXPECT_EQ(ReadByteImage(view, "A:\\NONE\\KEL.COM", 400).failure.error_number, kDosPathNotFound);
    // Lines are read in small pieces: the bytes read grow, and the file is read once.
    const TextLinesRead lines = ReadTextLines(view, "A:\\KEL\\KEL.CFG", 3, 127);
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"ARJ", "ZIP", ""}));

    SetFileAttributes(view, "A:\\KEL\\KEL.COM", kAttributeReadOnly);
    EXPECT_EQ(ReadByteImage(view, "A:\\KEL\\KEL.COM", 400).failure.error_number, kDosAccessDenied)
        << "a read-only file is opened for writing too";
    // Just the copy is marked as reading only, so the same file opens through it while view is
    // still denied.
    DosView looking = view;
    looking.reads_only = true;
    EXPECT_FALSE(Failed(ReadByteImage(looking, "A:\\KEL\\KEL.COM", 400).failure));
    EXPECT_EQ(EraseFile(view, "A:\\KEL\\KEL.COM"), kDosAccessDenied);
    // Zero clears the read-only bit; the next read proves that the bit alone caused the refusals.
    SetFileAttributes(view, "A:\\KEL\\KEL.COM", 0);
    EXPECT_FALSE(Failed(ReadByteImage(view, "A:\\KEL\\KEL.COM", 400).failure));

    EXPECT_EQ(MakeDirectory(view, "A:\\NEW"), kDosNone);
    EXPECT_TRUE(HasEntry(image, "\\NEW"));
    EXPECT_EQ(MakeDirectory(view, "A:\\NEW"), kDosAccessDenied);
    EXPECT_EQ(RemoveEmptyDirectory(view, "A:\\KEL"), kDosAccessDenied) << "it holds files";
    // The root is refused as well, with the same error as a folder that holds files.
    EXPECT_EQ(RemoveEmptyDirectory(view, "A:\\"), kDosAccessDenied);
    EXPECT_EQ(RemoveEmptyDirectory(view, "A:\\NEW"), kDosNone);
    EXPECT_FALSE(HasEntry(image, "\\NEW"));
    EXPECT_EQ(EraseFile(view, "A:\\KEL\\KEL.CFG"), kDosNone);
    EXPECT_FALSE(HasEntry(image, "\\KEL\\KEL.CFG"));
    // Erasing a second time reports a missing file, not success.
    EXPECT_EQ(EraseFile(view, "A:\\KEL\\KEL.CFG"), kDosFileNotFound);
    EXPECT_EQ(FsckComplaints(image), "");
}

// Another program's change since the read stops the set; a stamp that moved over the
// same bytes does not.
TEST(FatImageDrive, WritesASetOnlyWhileItsFilesHoldWhatWasRead) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "fsck.fat");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    DosView view;
    MapDrive(view, ImageMapping('A', image.path, kFirstFatPartition));
    const ByteImageRead read = ReadByteImage(view, "A:\\KEL\\MAIN.KEL", 40000);
    FileToWrite file = ByteImageFile("A:\\KEL\\MAIN.KEL", PatternBytes(900, 7));
    // The path and contents as loaded go with the new bytes; the write compares them with the file
    // as it is now.
    file.loaded_path = "A:\\KEL\\MAIN.KEL";
    file.loaded = read.as_read;

    EXPECT_EQ(MakeDirectory(view, "A:\\OTHER"), kDosNone);  // the image's stamp moves
    const FilesWritten same = WriteFilesTogether(view, {file});
    EXPECT_FALSE(Failed(same.failure)) << same.failure.reason;
    // An empty name means that no file was found changed.
    EXPECT_EQ(same.changed, "");
    EXPECT_EQ(TakeFile(image, "\\KEL\\MAIN.KEL"), PatternBytes(900, 7));

    // The file now holds the bytes just written, so it is read again. With the older contents
    // kept, the next write would stop even without the other program's change, and the test would
    // prove nothing.
    file.loaded = ReadByteImage(view, "A:\\KEL\\MAIN.KEL", 40000).as_read;
    // The tools write behind the view's back, with the same length of 900 bytes, so the size alone
    // cannot give the change away.
    PutFile(image, "\\KEL\\MAIN.KEL", PatternBytes(900, 8));
    const FilesWritten changed = WriteFilesTogether(view, {file});
    EXPECT_EQ(changed.changed, "A:\\KEL\\MAIN.KEL");
    // The other program's bytes survive: the set stopped before it replaced them.
    EXPECT_EQ(TakeFile(image, "\\KEL\\MAIN.KEL"), PatternBytes(900, 8));
    EXPECT_EQ(FsckComplaints(image), "");
}

// One image file, named by two paths, is opened and locked once for both partitions.
TEST(FatImageDrive, OneImageFileIsOpenedOnceForAllItsDrives) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFat32Logical, scratch.path());
    const auto link = scratch.path() / "link.img";
    // The link gives the file a second name, so comparing the path texts would not show that both
    // are one file.
    std::filesystem::create_symlink(image.path, link);

    const DriveMapping big = ImageMapping('C', image.path, 5);
    const DriveMapping small = ImageMapping('D', link, kFirstFatPartition);
    const DriveMapping again = ImageMapping('E', link, 5);

    ASSERT_NE(big.volume, nullptr);
    ASSERT_NE(small.volume, nullptr);
    // Two partitions have a volume each but share one image object.
    EXPECT_EQ(big.volume->image, small.volume->image);
    EXPECT_EQ(big.volume, again.volume) << "one partition, one volume";
    // A second opening of the same file could meet the first one's lock and take it for another
    // program's.
    EXPECT_FALSE(big.volume->image->held_elsewhere);
    EXPECT_EQ(big.partition, 5);
    EXPECT_EQ(big.file_system, "FAT32");
    // The first FAT partition is the first logical one, number 4, since 0 to 3 are the primary
    // entries.
    EXPECT_EQ(small.partition, 4);
    EXPECT_EQ(small.file_system, "FAT12");
}

}  // namespace
