#include "platform/dos/folder_listings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"
#include "support/host_skips.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Drive E is the folder of drive C under another host name (a link inside it), so
// that the two drives' listings are kept apart although they are one folder.
void MapTheSameFolderAsE(TempDrive& drive) {
    const fs::path alias = drive.Root('C') / "SELF";
    fs::create_directory_symlink(drive.Root('C'), alias);
    MapDrive(drive.view(), FolderDrive('E', alias));
}

}  // namespace

// Each change made through the view is seen by the next lookup, through the drive it
// was made on and through another drive on the same folder, whether listings are kept
// or not.
TEST(KeptFolderListings, EveryChangeThroughTheViewShowsAtOnce) {
    SKIP_ON_WINDOWS_HOST("makes a POSIX symbolic link to a folder");
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "listings kept" : "listings read afresh");
        TempDrive drive('C');
        drive.WriteFile("C:\\KEL\\old.com", "old");
        MapTheSameFolderAsE(drive);
        DosView& view = drive.view();
        std::optional<KeptFolderListings> listings;
        if (kept) {
            listings.emplace(view);
        }
        EXPECT_EQ(SearchFile(view, "NEW.COM", "C:\\KEL;E:\\KEL"), "");
        EXPECT_EQ(ChangeDirectory(view, "E:\\KEL\\SUB"), kDosPathNotFound);

        EXPECT_FALSE(Failed(WriteByteImage(view, "C:\\KEL\\NEW.COM", Bytes("new"))));
        EXPECT_EQ(SearchFile(view, "NEW.COM", "E:\\KEL"), "E:\\KEL\\NEW.COM");
        EXPECT_FALSE(Failed(WriteTextLines(view, "C:\\KEL\\NEW.CFG", {"line"})));
        EXPECT_EQ(ReadTextLines(view, "E:\\KEL\\NEW.CFG", 1, 10).lines[0], "line");

        EXPECT_EQ(MakeDirectory(view, "C:\\KEL\\SUB"), kDosNone);
        EXPECT_EQ(ChangeDirectory(view, "E:\\KEL\\SUB"), kDosNone);

        EXPECT_EQ(EraseFile(view, "C:\\KEL\\OLD.COM"), kDosNone);
        EXPECT_EQ(ReadByteImage(view, "E:\\KEL\\OLD.COM", 10).failure.error_number,
                  kDosFileNotFound);
        // A new file takes its DOS name, not the host name of the one erased.
        EXPECT_FALSE(Failed(WriteByteImage(view, "E:\\KEL\\OLD.COM", Bytes("again"))));
        EXPECT_TRUE(fs::exists(drive.Root('C') / "KEL" / "OLD.COM"));
        EXPECT_EQ(view.listings != nullptr, kept);
    }
}

// Listings kept answer from what was read, so a name made behind the view's back shows
// only once the operation that keeps them ends; an operation within another keeps the
// outer one's listings.
TEST(KeptFolderListings, LastOnlyAsLongAsTheOperation) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\KEL");
    DosView& view = drive.view();
    {
        const KeptFolderListings outer(view);
        EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "");
        drive.WriteFile("C:\\KEL\\MAIN.KEL", "made by another program");
        {
            const KeptFolderListings inner(view);
            EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "");
        }
        EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "");
    }
    EXPECT_EQ(view.listings, nullptr);
    EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "C:\\KEL\\MAIN.KEL");
    fs::remove(drive.Host("C:\\KEL\\MAIN.KEL"));
    EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "");
}
