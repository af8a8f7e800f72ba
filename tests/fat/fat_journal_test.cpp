/*
 * Checks the journal first as bytes in memory and then as a file that an opening image finds.
 * Decoding tells a whole journal from a torn one and from one made for another image, and opening
 * acts on that: a torn journal is removed with a note, while one for another image stays and the
 * image is refused.
 */
#include "platform/dos/fat/fat_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "fat/fat_fault_fixture.h"
#include "support/fat_tools.h"

namespace {

TEST(FatJournal, ReadsBackOnlyWhatWasWrittenWholeForThisImage) {
    std::vector<JournalRecord> records(2);
    records[0].offset = 512;
    records[0].bytes.fill(0x11);
    records[1].offset = 4096;
    records[1].bytes.fill(0x22);
    // The second argument is the image's size, which is kept in the journal and compared when it
    // is decoded.
    const std::vector<std::uint8_t> bytes = EncodeJournal(records, 8192);

    std::vector<JournalRecord> read;
    ASSERT_EQ(DecodeJournal(bytes, 8192, read), JournalReading::kWhole);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].offset, 4096u);
    EXPECT_EQ(read[1].bytes, records[1].bytes);

    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 100);
    EXPECT_EQ(DecodeJournal(cut, 8192, read), JournalReading::kTorn);
    std::vector<std::uint8_t> flipped = bytes;
    // One flipped bit is enough to make the whole journal count as torn.
    flipped[700] ^= 0x04;
    EXPECT_EQ(DecodeJournal(flipped, 8192, read), JournalReading::kTorn);
    EXPECT_EQ(DecodeJournal({}, 8192, read), JournalReading::kTorn);
    EXPECT_EQ(DecodeJournal(bytes, 16384, read), JournalReading::kOtherImage);
    // The sizes agree this time, but the second record starts at 4096, exactly where the image
    // ends.
    EXPECT_EQ(DecodeJournal(EncodeJournal(records, 4096), 4096, read), JournalReading::kOtherImage)
        << "a sector beyond the image's end";
}

TEST(FatJournal, ATornJournalIsRemovedAndOneOfAnotherImageWaits) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    WriteWholeFile(JournalOf(image), BytesOf("KELFATJ1 and then nothing whole"));
    std::shared_ptr<FatImage> opened;
    FatOpenResult result = OpenFatImage(opened, image.path);
    ASSERT_FALSE(Failed(result)) << result.message;
    EXPECT_EQ(result.note, "the journal " + JournalOf(image).string() +
                               " of a change that stopped before it wrote to " +
                               image.path.string() + " was removed");
    EXPECT_FALSE(std::filesystem::exists(JournalOf(image)));
    // The image is released before its bytes are compared: removing the journal must not have
    // altered it.
    opened = {};
    EXPECT_EQ(ReadWholeFile(image.path), before);

    // With no records in it, the journal can be refused for its size alone.
    WriteWholeFile(JournalOf(image), EncodeJournal({}, 12345));
    result = OpenFatImage(opened, image.path);
    EXPECT_EQ(result.refusal, FatRefusal::kRepairWaiting);
    EXPECT_NE(result.message.find("it was made for an image of another size"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(JournalOf(image)));
}

}  // namespace
