/*
 * Checks how the path of MAIN.KEL is found in a launcher's bytes, how that path and the display
 * options byte are rewritten in place, and how the whole image is loaded and saved. The first
 * tests work in memory, on filler bytes with a planted text or on the demo launcher with its slot
 * position filled in by hand. The file tests put such bytes on a temporary drive C and load them
 * from there. Loading reports a failure of the file services apart from damage found in the bytes,
 * and in both cases the caller's image must stay as it was.
 */
#include "install/launcher_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "platform/dos/dos_file_images.h"
#include "support/installation_saves.h"
#include "support/temp_drive.h"

namespace {

// A launcher of filler bytes with the text placed at the offset.
LauncherImage LauncherWith(std::size_t length, std::size_t offset, const std::string& text) {
    LauncherImage launcher;
    // The filler 0x01 is no letter, colon or NUL, so it can't pass for part of a path. The text
    // has to fit, offset plus its size being at most length, because the copy doesn't grow the
    // vector. The slot position keeps its default, so a test that stores a path must set it.
    launcher.bytes.assign(length, 0x01);
    std::copy(text.begin(), text.end(), launcher.bytes.begin() + static_cast<long>(offset));
    return launcher;
}

// The slot position comes from the demo's constant and not from a search, so the tests of
// StorePathSlot start from a known slot even if FindPathSlot fails.
LauncherImage DemoLauncher() {
    LauncherImage launcher;
    launcher.bytes = MakeDemoLauncher(DemoOptions{});
    launcher.path_slot_position = kDemoPathSlotPosition;
    return launcher;
}

}  // namespace

TEST(FindPathSlot, BeginsAtTheDriveLetterBeforeTheNearestColon) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::string text;
        int position;
        // Null where the expected directory is the text without its last 8 characters, the length
        // of MAIN.KEL.
        const char* launcher_directory;
    };
    // The offset at which this path's marker ends on the last byte searched.
    const std::size_t last_offset = kPathMarkerSearchLimit - std::strlen("C:\\KEL\\MAIN.KEL");
    // The expected position is the planted offset plus the drive letter's index in the text. In
    // "nearest colon wins" the C is at index 9, after "D:\TOOLS ", so 20 + 9 = 29. The longest
    // directory accepted is 3 + 76 = 79 characters.
    const Case cases[] = {
        {"plain slot", 32, "C:\\KEL\\MAIN.KEL", 32, "C:\\KEL\\"},
        {"root of a drive", 10, "C:\\MAIN.KEL", 10, "C:\\"},
        {"nearest colon wins", 20, "D:\\TOOLS C:\\KEL\\MAIN.KEL", 29, "C:\\KEL\\"},
        {"first marker wins", 40, "C:\\A\\MAIN.KEL D:\\B\\MAIN.KEL", 40, "C:\\A\\"},
        {"marker ends at byte 400", last_offset, "C:\\KEL\\MAIN.KEL", 385, "C:\\KEL\\"},
        {"colon at offset 1", 0, "C:MAIN.KEL", 0, "C:"},
        {"directory of 79", 0, "C:\\" + std::string(76, 'A') + "MAIN.KEL", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathSlot slot = FindPathSlot(LauncherWith(400, c.offset, c.text));
        EXPECT_EQ(slot.damage, "");
        EXPECT_EQ(slot.position, c.position);
        const std::string directory =
            c.launcher_directory ? c.launcher_directory : c.text.substr(0, c.text.size() - 8);
        EXPECT_EQ(slot.launcher_directory, directory);
    }
}

TEST(FindPathSlot, ReportsAMissingMarkerOrDriveAsDamage) {
    struct Case {
        const char* name;
        std::size_t length;
        std::size_t offset;
        std::string text;
        const char* damage;
    };
    const std::string no_marker = "has no path of MAIN.KEL in its first 400 bytes";
    const std::string no_drive = "has no drive letter and colon before MAIN.KEL";
    // One byte further than the last offset that is found: 386 + 15 = 401, so the marker's final L
    // falls outside the 400 bytes searched.
    const std::size_t past_last_offset =
        kPathMarkerSearchLimit - std::strlen("C:\\KEL\\MAIN.KEL") + 1;
    // Marker cases come first, then drive cases. The match is case-sensitive, and a colon counts
    // only if it stands before the marker and has a byte in front of it for the drive letter. The
    // last directory is 3 + 77 = 80 characters, one too many.
    const Case cases[] = {
        {"no marker", 400, 0, "C:\\KEL\\MAIN.KE", no_marker.c_str()},
        {"lower-case marker", 400, 0, "C:\\KEL\\main.kel", no_marker.c_str()},
        {"marker just past byte 400", 500, past_last_offset, "C:\\KEL\\MAIN.KEL",
         no_marker.c_str()},
        {"marker cut by the file's end", 100, 95, "MAIN.", no_marker.c_str()},
        {"empty file", 0, 0, "", no_marker.c_str()},
        {"no colon", 400, 10, "C\\KEL\\MAIN.KEL", no_drive.c_str()},
        {"colon after the marker", 400, 10, "\\KEL\\MAIN.KEL C:\\", no_drive.c_str()},
        {"colon at offset 0", 400, 0, ":\\KEL\\MAIN.KEL", no_drive.c_str()},
        {"directory of 80", 400, 0, "C:\\" + std::string(77, 'A') + "MAIN.KEL",
         "has a directory longer than 79 characters before MAIN.KEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathSlot slot = FindPathSlot(LauncherWith(c.length, c.offset, c.text));
        EXPECT_EQ(slot.damage, c.damage);
        // With any damage the position is -1, which StorePathSlot refuses as "no path slot".
        EXPECT_EQ(slot.position, -1);
    }
}

TEST(StorePathSlot, StoresThePathAndOneNulAndNothingMore) {
    LauncherImage launcher = DemoLauncher();
    const std::string text = "D:\\TOOLS\\KEL\\MAIN.KEL";
    const std::size_t end = kDemoPathSlotPosition + text.size();
    // A sentinel just behind the place of the new NUL. It would be lost if the store cleared more
    // than one byte after the path.
    launcher.bytes[end + 1] = 0x77;
    std::vector<std::uint8_t> expected = launcher.bytes;
    std::copy(text.begin(), text.end(), expected.begin() + kDemoPathSlotPosition);
    expected[end] = 0;

    ASSERT_TRUE(StorePathSlot(launcher, "D:\\TOOLS\\KEL\\"));

    EXPECT_EQ(launcher.bytes, expected);
    EXPECT_EQ(FindPathSlot(launcher).launcher_directory, "D:\\TOOLS\\KEL\\");
}

TEST(StorePathSlot, StoresAShorterPathOverALongerOne) {
    LauncherImage launcher = DemoLauncher();
    std::vector<std::uint8_t> expected = launcher.bytes;
    // The explicit length 12 keeps the NUL in the string: 11 characters of path and the NUL
    // itself. Without it the string would end before the NUL.
    const std::string text("C:\\MAIN.KEL\0", 12);
    std::copy(text.begin(), text.end(), expected.begin() + kDemoPathSlotPosition);

    ASSERT_TRUE(StorePathSlot(launcher, "C:\\"));

    EXPECT_EQ(launcher.bytes, expected);  // the old path's ".KEL" stays after the NUL
    EXPECT_EQ(FindPathSlot(launcher).launcher_directory, "C:\\");
}

TEST(StorePathSlot, RefusesAPathWithoutRoomAndChangesNothing) {
    struct Case {
        const char* name;
        std::size_t length;
        int position;
        std::string data_directory;
        bool stored;
    };
    // 3 + 67 + 1 = 71 characters. With the 8 of MAIN.KEL and the NUL, the path takes exactly 80
    // bytes.
    const std::string directory_71 = "C:\\" + std::string(67, 'A') + "\\";
    const Case cases[] = {
        {"71 characters", 400, 32, directory_71, true},
        {"72 characters", 400, 32, directory_71 + "B", false},
        {"NUL on the last byte", 316, 300, "C:\\KEL\\", true},
        {"NUL past the last byte", 315, 300, "C:\\KEL\\", false},
        {"over the display options", 400, 130, "C:\\KEL\\", false},
        {"ending at the display options", 400, 128, "C:\\KEL\\", true},
        {"just after the display options", 400, 145, "C:\\KEL\\", true},
        {"no path slot", 400, -1, "C:\\KEL\\", false},
        {"marker ending at byte 400", 500, 385, "C:\\KEL\\", true},
        {"marker past byte 400", 500, 386, "C:\\KEL\\", false},
        {"a directory named MAIN.KEL", 400, 32, "C:\\MAIN.KEL\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherImage launcher = LauncherWith(c.length, 0, "");
        launcher.path_slot_position = c.position;
        const std::vector<std::uint8_t> before = launcher.bytes;
        EXPECT_EQ(StorePathSlot(launcher, c.data_directory), c.stored);
        // The filler differs from any path stored here, so the bytes change exactly when the store
        // succeeds. The size must hold in both cases, as a store never lengthens the image.
        EXPECT_EQ(launcher.bytes != before, c.stored);
        EXPECT_EQ(launcher.bytes.size(), c.length);
    }
}

// The dialogue and saving both refuse with these words, each in its own sentence.
TEST(DataDirectoryTooLong, AllowsSeventyOneCharactersWithTheLastBackslash) {
    const std::string directory_71 = "C:\\" + std::string(67, 'A') + "\\";
    EXPECT_EQ(DataDirectoryTooLong("C:\\"), "");
    EXPECT_EQ(DataDirectoryTooLong(directory_71), "");
    // The limit counts the characters given, so the added B makes 72 even though no backslash
    // follows it.
    EXPECT_EQ(DataDirectoryTooLong(directory_71 + "B"),
              "the directory of KEL can have at most 71 characters, its last \\ included");
}

TEST(DisplayOptions, AreTheByteAtOffset144) {
    LauncherImage launcher = DemoLauncher();
    EXPECT_EQ(DisplayOptionsByte(launcher), 0x25);
    std::vector<std::uint8_t> expected = launcher.bytes;
    // Only this one byte may differ after the store; comparing the whole image shows that its
    // neighbours are kept.
    expected[144] = 0x4A;
    StoreDisplayOptions(launcher, 0x4A);
    EXPECT_EQ(launcher.bytes, expected);
}

TEST(ComposeDisplayOptions, UndoesDecodingForEveryByteWithBitSevenClear) {
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto loaded = static_cast<std::uint8_t>(byte);
        // Bit 7 doesn't survive the round trip: 0xA5 comes back as 0x25, and 0x80 as 0.
        EXPECT_EQ(ComposeDisplayOptions(DecodeDisplayOptions(loaded)), loaded & 0x7F);
    }
}

TEST(LauncherFile, IsReadAndWrittenBackByteForByte) {
    TempDrive drive('C');
    const std::vector<std::uint8_t> bytes = MakeDemoLauncher(DemoOptions{});
    ASSERT_EQ(bytes.size(), DemoOptions{}.launcher_length);
    drive.WriteFile("C:\\KEL\\KEL.COM", bytes);

    LauncherImage launcher;
    const LoadResult load = LoadLauncherImage(drive.view(), "C:\\KEL\\KEL.COM", launcher);
    ASSERT_FALSE(Failed(load.failure));
    ASSERT_EQ(load.damage, "");
    // Loading sets the slot position as well as the bytes, so a loaded launcher is ready for
    // StorePathSlot.
    EXPECT_EQ(launcher.path_slot_position, kDemoPathSlotPosition);
    EXPECT_EQ(FindPathSlot(launcher).launcher_directory, "C:\\KEL\\");
    EXPECT_EQ(launcher.bytes, bytes);

    ASSERT_FALSE(Failed(SaveLauncherImage(drive.view(), "C:\\NEW.COM", launcher)));
    EXPECT_EQ(drive.ReadFile("C:\\NEW.COM"), bytes);
}

TEST(LauncherFile, UpTo65280BytesIsReadWhole) {
    TempDrive drive('C');
    DemoOptions options;
    // The capacity itself is still accepted; one byte more is damage, as ReportsADamagedLauncher
    // shows.
    options.launcher_length = kLauncherCapacity;
    drive.WriteFile("C:\\KEL.COM", MakeDemoLauncher(options));
    LauncherImage launcher;
    EXPECT_EQ(LoadLauncherImage(drive.view(), "C:\\KEL.COM", launcher).damage, "");
    EXPECT_EQ(launcher.bytes.size(), kLauncherCapacity);
}

TEST(LauncherFile, ReportsADamagedLauncher) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* damage;
    };
    DemoOptions longer;
    longer.launcher_length = kLauncherCapacity + 1;
    const std::string short_slot = "C:\\KEL\\MAIN.KEL";
    // Each image breaks one rule. The 144 bytes hold a good path but end at offset 143, one short
    // of the display options; the 327 zero bytes reach past them but hold no marker.
    const Case cases[] = {
        {"longer than the capacity", MakeDemoLauncher(longer), "is longer than 65280 bytes"},
        {"ends before offset 144", LauncherWith(144, 32, short_slot).bytes,
         "is too short for the display options at offset 144"},
        {"no path slot", std::vector<std::uint8_t>(327, 0),
         "has no path of MAIN.KEL in its first 400 bytes"},
    };
    TempDrive drive('C');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.WriteFile("C:\\KEL.COM", c.bytes);
        // Starts from a filled image, so that a load which cleared or half replaced it would be
        // noticed.
        LauncherImage launcher = DemoLauncher();
        const LoadResult load = LoadLauncherImage(drive.view(), "C:\\KEL.COM", launcher);
        EXPECT_FALSE(Failed(load.failure));
        EXPECT_EQ(load.damage, c.damage);
        EXPECT_EQ(launcher.bytes, DemoLauncher().bytes);  // a damaged file changes nothing
    }
}

TEST(LauncherFile, GivesTheFailureOfTheFileServices) {
    TempDrive drive('C');
    // Nothing was written to the drive, so this direct read fails. Its failure location is what
    // the loader has to pass on unchanged.
    const ByteImageRead read = ReadByteImage(drive.view(), "C:\\KEL.COM", kLauncherCapacity + 1);
    ASSERT_TRUE(Failed(read.failure));
    LauncherImage launcher = DemoLauncher();
    const LoadResult load = LoadLauncherImage(drive.view(), "C:\\KEL.COM", launcher);
    EXPECT_EQ(load.failure.error_number, kDosFileNotFound);
    EXPECT_EQ(load.failure.location, read.failure.location);
    EXPECT_EQ(load.damage, "");
    EXPECT_EQ(launcher.bytes, DemoLauncher().bytes);
}
