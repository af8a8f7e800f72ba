/*
 * Checks how the settings block of a main image is located by its config marker, how the editor
 * and directory slots in it and the extension table are read or written, and how the image is
 * loaded and saved. The slot functions work from the settings_block position held in the image, so
 * it must be set first, by a search, by loading or by hand. Loading keeps failures of the file
 * services apart from damage in the bytes, and leaves the caller's image alone in both cases.
 * Saving has to cope with a read-only target and with one that doesn't exist yet.
 */
#include "install/main_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_installation.h"
#include "platform/dos/dos_file_images.h"
#include "support/installation_saves.h"
#include "support/temp_drive.h"

namespace {

// A marker that doesn't fit in the length is left out, which is how the "no marker" case is made:
// 5000 lies beyond 2400 bytes. The settings_block member keeps its default.
MainImage ImageWithMarkerAt(std::size_t length, std::size_t marker_offset) {
    MainImage main_image;
    main_image.bytes.assign(length, 0x01);
    const std::string marker = "config";
    if (marker_offset + marker.size() <= length) {
        std::copy(marker.begin(), marker.end(),
                  main_image.bytes.begin() + static_cast<long>(marker_offset));
    }
    return main_image;
}

MainImage DemoMainImage() {
    MainImage main_image;
    main_image.bytes = MakeDemoMainImage(DemoOptions{});
    main_image.settings_block = DemoOptions{}.settings_block;
    return main_image;
}

// Doesn't check its range: first + length must lie within the image.
std::string BytesAt(const MainImage& main_image, std::size_t first, std::size_t length) {
    return std::string(main_image.bytes.begin() + static_cast<long>(first),
                       main_image.bytes.begin() + static_cast<long>(first + length));
}

}  // namespace

TEST(FindSettingsBlock, StandsBeforeTheFirstConfigMarker) {
    struct Case {
        const char* name;
        std::size_t length;
        std::size_t marker_offset;
        int position;
        const char* damage;
    };
    // The block starts 168 bytes before the marker, so 1000 gives 832 and 168 gives 0, the lowest
    // position possible. The six letters must end within the first 40000 bytes: 39994 + 6 = 40000
    // is found, 39995 is not.
    const Case cases[] = {
        {"marker at 1000", 2400, 1000, 832, ""},
        {"marker at 168", 400, 168, 0, ""},
        {"marker ends at byte 40000", 41000, 39994, 39826, ""},
        {"marker at 167", 400, 167, -1, "has its config marker below offset 168"},
        {"marker just past byte 40000", 41000, 39995, -1,
         "has no config marker in its first 40000 bytes"},
        {"no marker", 2400, 5000, -1, "has no config marker in its first 40000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsBlock block = FindSettingsBlock(ImageWithMarkerAt(c.length, c.marker_offset));
        EXPECT_EQ(block.position, c.position);
        EXPECT_EQ(block.damage, c.damage);
    }
}

TEST(FindSettingsBlock, TakesTheFirstMarker) {
    MainImage main_image = ImageWithMarkerAt(3000, 2000);
    std::string marker = "config";
    // Planted in front of the marker at 2000, so the block must be at 500 - 168 = 332.
    std::copy(marker.begin(), marker.end(), main_image.bytes.begin() + 500);
    EXPECT_EQ(FindSettingsBlock(main_image).position, 500 - kConfigMarkerOffset);
}

TEST(SettingsSlots, LieAt832And912ForAMarkerAt1000) {
    constexpr std::size_t kEditorSlot = 832;
    constexpr std::size_t kDirectorySlot = 912;
    constexpr std::size_t kLongest = kSlotSize - 1;  // and the NUL
    MainImage main_image = ImageWithMarkerAt(2400, 1000);
    // The helper doesn't set the position, and both stores below write relative to it.
    main_image.settings_block = FindSettingsBlock(main_image).position;
    // 8 + 100 = 108 characters, more than a slot holds. The store keeps the first 79 and puts the
    // NUL on byte 911, right before the directory slot at 912.
    const std::string long_editor = "C:\\EDIT\\" + std::string(100, 'E');
    std::vector<std::uint8_t> expected = main_image.bytes;
    std::copy_n(long_editor.begin(), kLongest, expected.begin() + kEditorSlot);
    expected[kEditorSlot + kLongest] = 0;
    const std::string directory = "D:\\NEW\\";
    std::copy(directory.begin(), directory.end(), expected.begin() + kDirectorySlot);
    const auto directory_end = static_cast<std::ptrdiff_t>(kDirectorySlot + directory.size());
    // Unlike the launcher's path slot, a settings slot is cleared to its end: 7 characters from
    // 912, then 73 zeros from 919 to 991.
    std::fill_n(expected.begin() + directory_end, kSlotSize - directory.size(), 0);  // the rest

    StoreEditorSlot(main_image, long_editor);
    StoreDirectorySlot(main_image, directory);

    EXPECT_EQ(main_image.bytes, expected);  // 992 to 999 and all else untouched
    EXPECT_EQ(EditorText(main_image), long_editor.substr(0, kLongest));
}

TEST(SettingsSlots, EditorTextEndsAtTheNulOrAfter79Characters) {
    struct Case {
        const char* name;
        std::string slot;
        std::string text;
    };
    const std::string eighty(80, 'Q');
    // Lengths are explicit where the slot text holds a NUL, which would otherwise end the literal.
    // The blank before the NUL belongs to the command and is kept. Without a NUL the 80th byte is
    // never part of the text.
    const Case cases[] = {
        {"NUL after the command", std::string("Q.COM \0junk", 11), "Q.COM "},
        {"NUL first", std::string("\0Q.COM", 6), ""},
        {"NUL on the 80th byte", std::string(79, 'Q') + '\0', std::string(79, 'Q')},
        {"no NUL in the slot", eighty, std::string(79, 'Q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainImage main_image = DemoMainImage();
        std::copy(c.slot.begin(), c.slot.end(), main_image.bytes.begin() + kDemoSettingsBlock);
        EXPECT_EQ(EditorText(main_image), c.text);
    }
}

TEST(SettingsSlots, AnEmptyEditorCommandClearsTheWholeSlot) {
    MainImage main_image = DemoMainImage();
    // This old command itself contains "config", ahead of the real marker. A store that searched
    // again would take a wrong block, so the test also shows that the position held in the image
    // is used.
    const std::string old_text = "C:\\UTILS\\config\\ED.COM";
    std::copy(old_text.begin(), old_text.end(),
              main_image.bytes.begin() + kDemoSettingsBlock + kEditorSlotOffset);
    std::vector<std::uint8_t> expected = main_image.bytes;
    const auto editor_slot = static_cast<std::ptrdiff_t>(kDemoSettingsBlock + kEditorSlotOffset);
    std::fill_n(expected.begin() + editor_slot, kSlotSize, 0);
    StoreEditorSlot(main_image, "");
    EXPECT_EQ(main_image.bytes, expected);
    EXPECT_EQ(EditorText(main_image), "");
}

TEST(ExtensionSlots, AreTheFourBytesOfEachSlotOfTheTenThatTheImageHolds) {
    MainImage main_image;
    main_image.bytes = MakeDemoMainImage({});
    EXPECT_EQ(ExtensionSlotText(main_image, 0), "ZIP ");
    EXPECT_EQ(ExtensionSlotText(main_image, 1), "ARJ ");
    // The demo fills in two extensions, yet the tenth slot can be read too: the limits are the ten
    // slots and the image's end, not the last index.
    EXPECT_EQ(ExtensionSlotText(main_image, 9).size(), 4u);
    EXPECT_EQ(ExtensionSlotText(main_image, -1), "");
    EXPECT_EQ(ExtensionSlotText(main_image, 10), "");
    // Cuts the image one byte before the end of slot 1. That slot then gives an empty text instead
    // of its first three characters.
    main_image.bytes.resize(kExtensionTableOffset + 2 * kExtensionSlotSize - 1);
    EXPECT_EQ(ExtensionSlotText(main_image, 0), "ZIP ");
    EXPECT_EQ(ExtensionSlotText(main_image, 1), "");
}

TEST(MainImageFile, IsReadWholeAndWrittenBackByteForByte) {
    TempDrive drive('C');
    DemoOptions options;
    // Longer than the 40000 bytes searched for the marker, so a load that stopped at the search
    // limit would lose the tail.
    options.main_image_length = 50000;
    const std::vector<std::uint8_t> bytes = MakeDemoMainImage(options);
    drive.WriteFile("C:\\KEL\\MAIN.KEL", bytes);

    MainImage main_image;
    const LoadResult load = LoadMainImage(drive.view(), "C:\\KEL\\MAIN.KEL", main_image);
    ASSERT_FALSE(Failed(load.failure));
    ASSERT_EQ(load.damage, "");
    EXPECT_EQ(main_image.settings_block, kDemoSettingsBlock);
    // The last index is one less than the number of extensions: ZIP and ARJ give 1.
    EXPECT_EQ(LastIndex(main_image), 1);
    EXPECT_EQ(EditorText(main_image), "C:\\TOOLS\\Q.COM ");
    EXPECT_EQ(BytesAt(main_image, kExtensionTableOffset, 2 * kExtensionSlotSize), "ZIP ARJ ");

    ASSERT_FALSE(Failed(SaveMainImage(drive.view(), "C:\\KEL\\MAIN.KEL", main_image)));
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\MAIN.KEL"), bytes);
}

TEST(MainImageFile, SavingClearsReadOnlyFirst) {
    TempDrive drive('C');
    const MainImage main_image = DemoMainImage();
    drive.WriteFile("C:\\MAIN.KEL", std::string("old"));
    // DOS refuses to open a read-only file for writing, so the save succeeds only if it clears
    // that attribute first.
    SetFileAttributes(drive.view(), "C:\\MAIN.KEL", kAttributeReadOnly | kAttributeHidden);

    EXPECT_FALSE(Failed(SaveMainImage(drive.view(), "C:\\MAIN.KEL", main_image)));

    EXPECT_EQ(drive.ReadFile("C:\\MAIN.KEL"), main_image.bytes);
    // The file is longer than the limit of 10 bytes, which by itself is no failure of the read.
    EXPECT_FALSE(Failed(ReadByteImage(drive.view(), "C:\\MAIN.KEL", 10).failure));
}

TEST(MainImageFile, SavingANewFileIgnoresTheAttributeFailure) {
    TempDrive drive('C');
    const MainImage main_image = DemoMainImage();
    // There is no file yet whose attributes could be changed, and that failure must not stop the
    // save.
    EXPECT_FALSE(Failed(SaveMainImage(drive.view(), "C:\\MAIN.KEL", main_image)));
    EXPECT_EQ(drive.ReadFile("C:\\MAIN.KEL"), main_image.bytes);
}

TEST(MainImageFile, ReportsADamagedMainImage) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* damage;
    };
    DemoOptions longer;
    longer.main_image_length = kMainImageCapacity + 1;
    DemoOptions all_ten;
    all_ten.extensions = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    // Ten extensions fill the table, so the index of 10 set below is the only thing wrong.
    std::vector<std::uint8_t> index_ten = MakeDemoMainImage(all_ten);
    index_ten[kLastIndexOffset] = 10;
    std::vector<std::uint8_t> no_marker = MakeDemoMainImage(DemoOptions{});
    // A capital C is enough to hide the marker, as the search is case-sensitive.
    no_marker[kDemoSettingsBlock + kConfigMarkerOffset] = 'C';
    // Last index 2 needs three slots; the third lacks its blank.
    std::vector<std::uint8_t> short_table(kExtensionTableOffset + 3 * kExtensionSlotSize - 1, ' ');
    short_table[kLastIndexOffset] = 2;
    // In the filler images the last index reads as 0x01, which passes the index check and lets the
    // marker cases reach theirs. Markers at 219 and 220 put the block at 51 and 52, and 51 is the
    // last byte of the ten-slot table. The whole table is protected, even though only two slots
    // are in use.
    const Case cases[] = {
        {"longer than the capacity", MakeDemoMainImage(longer), "is longer than 1048576 bytes"},
        {"last index 10", index_ten, "has a last index above 9"},
        {"no last index", std::vector<std::uint8_t>(kLastIndexOffset, 0),
         "is too short for its extension table"},
        {"extension table cut short", short_table, "is too short for its extension table"},
        {"no config marker", no_marker, "has no config marker in its first 40000 bytes"},
        {"config marker at 100", ImageWithMarkerAt(400, 100).bytes,
         "has its config marker below offset 168"},
        {"settings block over the tenth extension slot", ImageWithMarkerAt(400, 219).bytes,
         "has its settings block over its extension table"},
        {"settings block just past the extension table", ImageWithMarkerAt(400, 220).bytes, ""},
    };
    TempDrive drive('C');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.WriteFile("C:\\MAIN.KEL", c.bytes);
        // A new, empty image for each case, so that the check on bytes.empty() tells whether this
        // load filled it.
        MainImage main_image;
        const LoadResult load = LoadMainImage(drive.view(), "C:\\MAIN.KEL", main_image);
        EXPECT_FALSE(Failed(load.failure));
        EXPECT_EQ(load.damage, c.damage);
        // A damaged file changes nothing; a usable one is loaded.
        EXPECT_EQ(main_image.bytes.empty(), load.damage != "");
    }
}

TEST(MainImageFile, TakesLastIndex9) {
    TempDrive drive('C');
    DemoOptions all_ten;
    all_ten.extensions = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    drive.WriteFile("C:\\MAIN.KEL", MakeDemoMainImage(all_ten));
    MainImage main_image;
    EXPECT_EQ(LoadMainImage(drive.view(), "C:\\MAIN.KEL", main_image).damage, "");
    // 9 is the highest index accepted, for a table with all ten slots in use.
    EXPECT_EQ(LastIndex(main_image), 9);
}

TEST(MainImageFile, GivesTheFailureOfTheFileServices) {
    TempDrive drive('C');
    MainImage main_image;
    const LoadResult load = LoadMainImage(drive.view(), "C:\\NONE\\MAIN.KEL", main_image);
    // The directory itself is missing, which gives another error number than a missing file in a
    // directory that exists.
    EXPECT_EQ(load.failure.error_number, kDosPathNotFound);
    EXPECT_EQ(load.damage, "");
    EXPECT_TRUE(main_image.bytes.empty());
}
