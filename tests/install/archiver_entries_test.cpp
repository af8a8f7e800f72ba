/*
 * Checks how the archiver command file is read into entries and written back, on a temporary
 * drive. A table with last index n takes 3 * (n + 1) lines, three to an entry, and most tests load
 * a text, save the entries and compare the files byte for byte. The loads and saves take the last
 * index as an argument because the file itself does not hold it.
 */
#include "install/archiver_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_installation.h"
#include "support/installation_saves.h"
#include "support/record_printers.h"
#include "support/temp_drive.h"

namespace {

std::string FileText(const TempDrive& drive, const char* dos_path) {
    const std::vector<std::uint8_t> bytes = drive.ReadFile(dos_path);
    return std::string(bytes.begin(), bytes.end());
}

// Replaces C:\KEL.CFG and loads it into empty entries. last_index is an index and not a count, so
// 1 loads two entries. A failed load is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value.
ArchiverEntries LoadText(TempDrive& drive, const std::string& text, int last_index) {
    drive.WriteFile("C:\\KEL.CFG", text);
    ArchiverEntries entries{};
    EXPECT_FALSE(
        Failed(LoadArchiverEntries(drive.view(), "C:\\KEL.CFG", last_index, entries).failure));
    return entries;
}

}  // namespace

TEST(ArchiverEntries, AreThreeLinesPerExtensionReadAndWrittenAsTheyStand) {
    TempDrive drive('C');
    const std::string text = MakeDemoCommandFile(DemoOptions{});
    const ArchiverEntries entries = LoadText(drive, text, 1);

    // The codes 0x9D and 0x9E stand in the commands as single bytes, and loading does not turn
    // them back into words. The blank after each also ends the hex escape in the literal.
    const ArchiverEntry file_list_entry = {"C:\\TOOLS\\UNPACK.EXE x \x9D \x9E",
                                           "C:\\TOOLS\\PACK.EXE a \x9D @C:\\MAINKEL.DAT", ""};
    EXPECT_EQ(entries[0], file_list_entry);
    EXPECT_EQ(entries[1].third_command, "C:\\TOOLS\\PACK.EXE a -r \x9D \x9F");
    for (std::size_t i = 2; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i], ArchiverEntry{});
    }

    // Saving with the same last index must give back the very bytes that were loaded, the empty
    // third line included.
    ASSERT_FALSE(Failed(SaveArchiverEntries(drive.view(), "C:\\NEW.CFG", entries, 1)));
    EXPECT_EQ(FileText(drive, "C:\\NEW.CFG"), text);
}

TEST(ArchiverEntries, MissingLinesAreEmptyAndExtraLinesAreDropped) {
    struct Case {
        const char* name;
        std::string file;
        std::string saved;
    };
    const Case cases[] = {
        {"empty line 6", "A\r\nB\r\nC\r\nD\r\nE\r\n\r\n", "A\r\nB\r\nC\r\nD\r\nE\r\n\r\n"},
        {"ends after line 4", "A\r\nB\r\nC\r\nD\r\n", "A\r\nB\r\nC\r\nD\r\n\r\n\r\n"},
        {"last line without CR LF", "A\r\nB\r\nC\r\nD\r\nE\r\nF", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n"},
        {"empty file", "", "\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"two lines more", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\n",
         "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n"},
    };
    TempDrive drive('C');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArchiverEntries entries = LoadText(drive, c.file, 1);
        EXPECT_EQ(entries[2].extract_command, "");
        ASSERT_FALSE(Failed(SaveArchiverEntries(drive.view(), "C:\\NEW.CFG", entries, 1)));
        EXPECT_EQ(FileText(drive, "C:\\NEW.CFG"), c.saved);
    }
}

TEST(ArchiverEntries, ALongLineKeeps127CharactersAndSkipsTheRest) {
    TempDrive drive('C');
    // The line has 130 characters. BCD must be skipped up to the line end; if reading went on
    // right after the 127th, BCD would become the second command.
    const std::string long_line = std::string(127, 'A') + "BCD";
    const ArchiverEntries entries = LoadText(drive, long_line + "\r\nSECOND\r\nTHIRD\r\n", 0);
    EXPECT_EQ(entries[0].extract_command, std::string(127, 'A'));
    EXPECT_EQ(entries[0].second_command, "SECOND");
    EXPECT_EQ(entries[0].third_command, "THIRD");
}

TEST(ArchiverEntries, PlaceholderCodesAreWrittenAsSingleBytes) {
    TempDrive drive('C');
    ArchiverEntries entries{};
    // The saved file below shows the codes: 0x9D for the archive name, 0x9E for the extract path
    // and 0x9F for the added file. The third command is not set and still takes an empty line.
    entries[0].extract_command = std::string("X.EXE ") + kArchiveNameCode + " " + kExtractPathCode;
    entries[0].second_command = std::string("X.EXE a ") + kAddedFileCode;
    ASSERT_FALSE(Failed(SaveArchiverEntries(drive.view(), "C:\\KEL.CFG", entries, 0)));
    EXPECT_EQ(FileText(drive, "C:\\KEL.CFG"), "X.EXE \x9D \x9E\r\nX.EXE a \x9F\r\n\r\n");
    ArchiverEntries loaded{};
    ASSERT_FALSE(Failed(LoadArchiverEntries(drive.view(), "C:\\KEL.CFG", 0, loaded).failure));
    EXPECT_EQ(loaded[0].extract_command, entries[0].extract_command);
}

TEST(ArchiverEntries, SavingWritesOnlyTheEntriesUpToTheLastIndex) {
    TempDrive drive('C');
    ArchiverEntries entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only the extract command is filled, so each entry is saved as its number line and two
        // empty lines.
        entries[i].extract_command = "E" + std::to_string(i);
    }
    struct Case {
        int last_index;
        std::string saved;
    };
    const Case cases[] = {
        {0, "E0\r\n\r\n\r\n"},
        {2, "E0\r\n\r\n\r\nE1\r\n\r\n\r\nE2\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_index);
        ASSERT_FALSE(
            Failed(SaveArchiverEntries(drive.view(), "C:\\KEL.CFG", entries, c.last_index)));
        EXPECT_EQ(FileText(drive, "C:\\KEL.CFG"), c.saved);
    }
    // Index 9 writes all ten entries, so the load that follows fills the array that the shorter
    // table is then loaded into.
    ASSERT_FALSE(Failed(SaveArchiverEntries(drive.view(), "C:\\KEL.CFG", entries, 9)));
    // Loaded over the ten entries, a shorter table leaves those past its last index empty.
    ArchiverEntries loaded{};
    ASSERT_FALSE(Failed(LoadArchiverEntries(drive.view(), "C:\\KEL.CFG", 9, loaded).failure));
    EXPECT_EQ(loaded[9].extract_command, "E9");
    // The file now holds E0 and E1 only. An E9 still seen after the next load would be left over
    // from the load before, not read from the file.
    ASSERT_FALSE(Failed(SaveArchiverEntries(drive.view(), "C:\\KEL.CFG", entries, 1)));
    ASSERT_FALSE(Failed(LoadArchiverEntries(drive.view(), "C:\\KEL.CFG", 1, loaded).failure));
    EXPECT_EQ(loaded[1].extract_command, "E1");
    EXPECT_EQ(loaded[2].extract_command, "");
    EXPECT_EQ(loaded[9].extract_command, "");
}

TEST(ArchiverEntries, GivesTheFailureOfTheFileServices) {
    TempDrive drive('C');
    ArchiverEntries entries{};
    entries[0].extract_command = "KEPT";
    // No KEL.CFG was written to this drive, so opening it fails. The entry set before must
    // survive, so a caller keeps its commands when the file is missing.
    const LoadResult load = LoadArchiverEntries(drive.view(), "C:\\KEL.CFG", 1, entries);
    EXPECT_EQ(load.failure.error_number, kDosFileNotFound);
    EXPECT_EQ(entries[0].extract_command, "KEPT");
}
