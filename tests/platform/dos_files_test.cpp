#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_digest.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_file_set.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_view.h"
#include "platform/host/host_files.h"
#include "platform/host/host_save_journal.h"
#include "support/host_skips.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Whether the file at a DOS path is still the file read, as its drive says now.
bool IsStillAsRead(const DosView& view, std::string_view path, const FileAsRead& as_read) {
    const DosLocation location = LocateDosPath(view, path, DosEntryKind::kFile);
    return StillAsRead(location.drive->backend->StatusOf(location.place), as_read);
}

// Whether an old copy at host, read as as_read, still holds what was read of it, where
// other bytes were written in its place: such a copy may be erased.
bool HoldsWhatWasRead(const fs::path& host, const FileAsRead& as_read) {
    const std::vector<std::uint8_t> written = Bytes("other bytes written in its place");
    const PlannedErasure copy{host,
                              as_read.length,
                              as_read.digest,
                              as_read.to_end,
                              written.size(),
                              DigestOf(written),
                              host.string() + "-written"};
    return JudgeOldHostCopy(copy, {}) == HostOldCopyFate::kNotJudged;
}

std::vector<std::string> HostNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

}  // namespace

// The buffer is sized to the file, not to the capacity: a small file read with a
// large capacity must not hold the capacity in memory.
TEST(ReadByteImage, ReadsUpToTheCapacityIntoABufferOfTheFilesSize) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\KEL.COM", "0123456789");
    drive.WriteFile("C:\\KEL\\EMPTY.COM", "");
    struct Case {
        const char* path;
        std::size_t capacity;
        const char* bytes;
    };
    const Case cases[] = {
        {"C:\\KEL\\KEL.COM", 4, "0123"},
        {"C:\\KEL\\KEL.COM", 10, "0123456789"},
        {"c:\\kel\\kel.com", 11, "0123456789"},
        {"C:\\KEL\\KEL.COM", 1024 * 1024, "0123456789"},
        {"C:\\KEL\\KEL.COM", 0, ""},
        {"C:\\KEL\\EMPTY.COM", 1024 * 1024, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " up to " + std::to_string(c.capacity));
        const ByteImageRead read = ReadByteImage(drive.view(), c.path, c.capacity);
        EXPECT_FALSE(Failed(read.failure));
        EXPECT_EQ(read.bytes, Bytes(c.bytes));
        EXPECT_LE(read.bytes.capacity(), 11u);
    }
}

// A file can hold more than its length said when it was opened: one that grew since,
// or one whose host shows no length at all, as /proc/self/comm (length 0).
TEST(ReadByteImage, ReadsPastTheLengthShownAtOpening) {
    DosView view;
    MapDrive(view, FolderDrive('P', "/proc/self"));
    std::ifstream in("/proc/self/comm", std::ios::binary);
    const std::vector<std::uint8_t> comm{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    ASSERT_EQ(fs::file_size("/proc/self/comm"), 0u);
    ASSERT_GT(comm.size(), 4u);
    EXPECT_EQ(ReadByteImage(view, "P:\\COMM", 1024).bytes, comm);
    EXPECT_EQ(ReadByteImage(view, "P:\\COMM", 3).bytes,
              std::vector<std::uint8_t>(comm.begin(), comm.begin() + 3));
}

// The failure names the file in full in DOS and host form (the host form only where its
// folder exists) and says why, in the host's words or in kelconf's for its own refusals.
TEST(ReadByteImage, FailsWithTheDosNumberWhereAndWhy) {
    SKIP_ON_WINDOWS_HOST("expects the POSIX host's texts of its errors");
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\LOCKED.COM", "x");
    MakeReadOnly(drive.Host("C:\\KEL\\LOCKED.COM"));  // refused even though tests run as root
    drive.MakeFolder("C:\\KEL\\FOLDER.COM");
    ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\KEL"), 0);
    const std::string kel = drive.Host("C:\\KEL").string();
    struct Case {
        const char* path;
        int error_number;
        std::string dos_path;
        std::string host_path;
        std::string reason;
    };
    const Case cases[] = {
        {"locked.com", 5, "C:\\KEL\\LOCKED.COM", kel + "/LOCKED.COM", "it is read-only"},
        {"C:\\KEL\\FOLDER.COM", 5, "C:\\KEL\\FOLDER.COM", kel + "/FOLDER.COM",
         "a folder is in the way"},
        {"C:\\KEL\\MISSING.COM", 2, "C:\\KEL\\MISSING.COM", kel + "/MISSING.COM",
         "it does not exist"},
        {"C:\\NONE\\KEL.COM", 3, "C:\\NONE\\KEL.COM", "", "a folder on its way does not exist"},
        {"E:\\KEL.COM", 3, "E:\\KEL.COM", "", "its drive is not mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ByteImageRead read = ReadByteImage(drive.view(), c.path, 10);
        EXPECT_EQ(read.failure.error_number, c.error_number);
        EXPECT_EQ(read.failure.location, "0001:0001");
        EXPECT_EQ(read.failure.service, FileService::kReadByteImage);
        EXPECT_EQ(read.failure.step, HostStep::kOpen);
        EXPECT_EQ(read.failure.dos_path, c.dos_path);
        EXPECT_EQ(read.failure.host_path, c.host_path);
        EXPECT_EQ(read.failure.reason, c.reason);
        EXPECT_TRUE(read.bytes.empty());
    }
}

TEST(ReadByteImage, AViewThatOnlyReadsReadsAReadOnlyFileButNoFolder) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\LOCKED.COM", "locked");
    MakeReadOnly(drive.Host("C:\\KEL\\LOCKED.COM"));
    drive.MakeFolder("C:\\KEL\\FOLDER.COM");
    drive.view().reads_only = true;

    const ByteImageRead locked = ReadByteImage(drive.view(), "C:\\KEL\\LOCKED.COM", 10);
    EXPECT_FALSE(Failed(locked.failure));
    EXPECT_EQ(locked.bytes, Bytes("locked"));
    EXPECT_EQ(ReadByteImage(drive.view(), "C:\\KEL\\FOLDER.COM", 10).failure.error_number, 5);
}

TEST(ReadTextLines, LinesEndAtCarriageReturnOrLineFeed) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;  // three lines, five characters each
    };
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd", ""}},
        {"CR alone", "ab\rcd", {"ab", "cd", ""}},
        {"LF alone, as the host writes lines", "ab\ncd\n", {"ab", "cd", ""}},
        {"LF CR is two line ends", "ab\n\rcd", {"ab", "", "cd"}},
        {"only the LF right after CR is skipped", "ab\r\n\ncd", {"ab", "", "cd"}},
        {"empty line", "ab\r\r\ncd", {"ab", "", "cd"}},
        {"cut to capacity", "toolongline\r\nx", {"toolo", "x", ""}},
        {"Ctrl-Z ends the text", std::string("ab\x1a") + "cd\r\n", {"ab", "", ""}},
        {"Ctrl-Z first", "\x1a\r\nab", {"", "", ""}},
        {"more lines than asked", "a\rb\rc\rd\r", {"a", "b", "c"}},
        {"empty file", "", {"", "", ""}},
    };
    TempDrive drive('C');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.WriteFile("C:\\KEL.CFG", c.bytes);
        const TextLinesRead read = ReadTextLines(drive.view(), "C:\\KEL.CFG", 3, 5);
        EXPECT_FALSE(Failed(read.failure));
        EXPECT_EQ(read.lines, c.lines);
    }
}

TEST(ReadTextLines, LineEndSplitAcrossReadsAndLongLines) {
    TempDrive drive('C');
    // The 10 after the 13 falls just past the first 4096 bytes read.
    drive.WriteFile("C:\\KEL.CFG",
                    std::string(4095, 'x') + "\r\nnext\r\n" + std::string(10000, 'y') + "\rlast");
    const TextLinesRead read = ReadTextLines(drive.view(), "C:\\KEL.CFG", 4, 127);
    EXPECT_EQ(read.lines, (std::vector<std::string>{std::string(127, 'x'), "next",
                                                    std::string(127, 'y'), "last"}));
}

// A line may run on for 64 KiB past its capacity and still end; one that runs on
// further ends the text, so that a file without line ends is not read to its end.
TEST(ReadTextLines, ARunawayLineEndsTheText) {
    TempDrive drive('C');
    const std::size_t limit = 64 * 1024;
    drive.WriteFile("C:\\KEL.CFG", std::string(5 + limit, 'x') + "\r\nnext\r\n" +
                                       std::string(6 + limit, 'y') + "\r\nlost\r\n");
    EXPECT_EQ(ReadTextLines(drive.view(), "C:\\KEL.CFG", 4, 5).lines,
              (std::vector<std::string>{"xxxxx", "next", "yyyyy", ""}));

    // 2 GiB without a line end, made sparse: only the start is ever read.
    const std::filesystem::path huge = drive.Host("C:\\HUGE.CFG");
    drive.WriteFile("C:\\HUGE.CFG", "abc");
    std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
    const TextLinesRead read = ReadTextLines(drive.view(), "C:\\HUGE.CFG", 30, 127);
    EXPECT_FALSE(Failed(read.failure));
    ASSERT_EQ(read.lines.size(), 30u);
    EXPECT_EQ(read.lines[0], "abc" + std::string(124, '\0'));
    EXPECT_EQ(read.lines[1], "");
}

TEST(ReadTextLines, ReadOnlyFileReadsAndMissingFileFails) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL.CFG", "a\r\n");
    MakeReadOnly(drive.Host("C:\\KEL.CFG"));
    EXPECT_EQ(ReadTextLines(drive.view(), "C:\\KEL.CFG", 2, 10).lines,
              (std::vector<std::string>{"a", ""}));
    const TextLinesRead missing = ReadTextLines(drive.view(), "C:\\NONE.CFG", 2, 10);
    EXPECT_EQ(missing.failure.error_number, 2);
    EXPECT_EQ(missing.failure.location, "0003:0001");
    EXPECT_EQ(missing.lines.size(), 2u);
}

TEST(WriteTextLines, EndsEachLineWithCarriageReturnLineFeed) {
    TempDrive drive('C');
    EXPECT_FALSE(Failed(WriteTextLines(drive.view(), "C:\\kel.cfg", {"a", "", "b c"})));
    EXPECT_EQ(HostNames(drive.Root('C')), std::vector<std::string>{"KEL.CFG"});
    EXPECT_EQ(drive.ReadFile("C:\\KEL.CFG"), Bytes("a\r\n\r\nb c\r\n"));
    EXPECT_FALSE(Failed(WriteTextLines(drive.view(), "C:\\KEL.CFG", {})));
    EXPECT_TRUE(drive.ReadFile("C:\\KEL.CFG").empty());
}

TEST(WriteByteImage, ReplacesAFileUnderItsHostNameAndMode) {
    SKIP_ON_WINDOWS_HOST("checks POSIX file modes");
    TempDrive drive('C');
    drive.WriteFile("C:\\Kel\\Main.Kel", "old contents");
    const fs::path host = drive.Host("C:\\Kel\\Main.Kel");
    fs::permissions(host, fs::perms(0604));
    EXPECT_FALSE(Failed(WriteByteImage(drive.view(), "C:\\KEL\\MAIN.KEL", Bytes("new"))));
    EXPECT_EQ(HostNames(host.parent_path()), std::vector<std::string>{"Main.Kel"});
    EXPECT_EQ(drive.ReadFile("C:\\Kel\\Main.Kel"), Bytes("new"));
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0604));
}

TEST(WriteByteImage, ReadOnlyTargetFailsAndStaysWhole) {
    TempDrive drive('C');
    drive.WriteFile("C:\\MAIN.KEL", "old contents");
    MakeReadOnly(drive.Host("C:\\MAIN.KEL"));
    const IoFailure failure = WriteByteImage(drive.view(), "C:\\MAIN.KEL", Bytes("new"));
    EXPECT_EQ(failure.error_number, 5);
    EXPECT_EQ(failure.location, "0002:0001");
    EXPECT_EQ(failure.host_path, drive.Host("C:\\MAIN.KEL").string());
    EXPECT_EQ(failure.reason, "it is read-only");
    EXPECT_EQ(drive.ReadFile("C:\\MAIN.KEL"), Bytes("old contents"));
    EXPECT_EQ(HostNames(drive.Root('C')), std::vector<std::string>{"MAIN.KEL"});
}

TEST(WriteByteImage, FailsWhereNoFileCanBe) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\KEL\\MAIN.KEL");
    struct Case {
        const char* path;
        int error_number;
        const char* reason;
    };
    const Case cases[] = {
        {"C:\\KEL\\MAIN.KEL", 5, "a folder is in the way"},
        {"C:\\NONE\\MAIN.KEL", 3, "a folder on its way does not exist"},
        {"C:\\KEL\\BAD NAME.KEL", 3, "its name is no DOS name"},
        {"E:\\MAIN.KEL", 3, "its drive is not mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const IoFailure failure = WriteTextLines(drive.view(), c.path, {"x"});
        EXPECT_EQ(failure.error_number, c.error_number);
        EXPECT_EQ(failure.location, "0004:0001");
        EXPECT_EQ(failure.reason, c.reason);
    }
    EXPECT_EQ(HostNames(drive.Host("C:\\KEL")), std::vector<std::string>{"MAIN.KEL"});
}

// All or none holds on one drive only: a set that spans two is refused before any write.
TEST(WriteFilesTogether, ASetOnTwoDrivesIsRefusedBeforeAnyWrite) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.MakeFolder("D:\\KEL");
    const FilesWritten written = WriteFilesTogether(
        drive.view(),
        {ByteImageFile("C:\\KEL.COM", Bytes("com")), TextLinesFile("D:\\KEL\\KEL.CFG", {"cfg"})});
    EXPECT_EQ(written.failure.error_number, 5);
    EXPECT_EQ(written.failure.location, "0004:0001");
    EXPECT_EQ(written.failure.dos_path, "D:\\KEL\\KEL.CFG");
    EXPECT_EQ(written.failure.reason, "the other files of its set lie on another drive");
    EXPECT_TRUE(written.files.empty());
    EXPECT_FALSE(drive.Exists("C:\\KEL.COM"));
    EXPECT_FALSE(drive.Exists("D:\\KEL\\KEL.CFG"));
}

TEST(WriteByteImage, WritesThroughASymbolicLink) {
    SKIP_ON_WINDOWS_HOST("makes a POSIX symbolic link");
    TempDrive drive('C');
    drive.WriteFile("C:\\REAL\\TARGET.BIN", "old");
    fs::create_directories(drive.Host("C:\\KEL"));
    fs::create_symlink("../REAL/TARGET.BIN", drive.Host("C:\\KEL\\MAIN.KEL"));
    EXPECT_FALSE(Failed(WriteByteImage(drive.view(), "C:\\KEL\\MAIN.KEL", Bytes("new"))));
    EXPECT_TRUE(fs::is_symlink(drive.Host("C:\\KEL\\MAIN.KEL")));
    EXPECT_EQ(drive.ReadFile("C:\\REAL\\TARGET.BIN"), Bytes("new"));
    EXPECT_EQ(HostNames(drive.Host("C:\\REAL")), std::vector<std::string>{"TARGET.BIN"});
    EXPECT_EQ(HostNames(drive.Host("C:\\KEL")), std::vector<std::string>{"MAIN.KEL"});
}

TEST(WriteByteImage, ReadOnlyTargetBehindALinkIsRefused) {
    SKIP_ON_WINDOWS_HOST("makes a POSIX symbolic link");
    TempDrive drive('C');
    drive.WriteFile("C:\\REAL.BIN", "old");
    MakeReadOnly(drive.Host("C:\\REAL.BIN"));
    fs::create_symlink("REAL.BIN", drive.Host("C:\\MAIN.KEL"));
    EXPECT_EQ(WriteByteImage(drive.view(), "C:\\MAIN.KEL", Bytes("new")).error_number, 5);
    EXPECT_EQ(drive.ReadFile("C:\\REAL.BIN"), Bytes("old"));
}

// An old copy holds what was read of it while those bytes stand at its start: a read that
// met the file's end takes a longer file for another, one that stopped short does not.
// The file read is another as soon as its stamp moved, whatever its bytes.
TEST(StillAsRead, ComparesTheBytesThatTheReadTook) {
    // A first line longer than one read of a text, and one byte other far into it.
    const std::string long_text = std::string(5003, 'x') + "\r\nb\r\n";
    std::string other_long_text = long_text;
    other_long_text[4999] = 'y';
    struct Case {
        const char* name;
        bool lines;           // read as 2 lines of text, else as a byte image
        std::string written;  // what stands in the file when it is read
        const char* later;    // what stands there when it is looked at again; null: nothing
        bool still;
    };
    const Case cases[] = {
        {"image unchanged", false, "MZ image", "MZ image", true},
        {"image, one byte other", false, "MZ image", "MZ imagf", false},
        {"image grown", false, "MZ image", "MZ image!", false},
        {"image cut", false, "MZ image", "MZ imag", false},
        {"text that ended early, grown", true, "a\r\nb\r\n", "a\r\nb\r\nc\r\n", true},
        {"text that ended early, its lines other", true, "a\r\nb\r\n", "a\r\nx\r\n", false},
        {"text read to its end, grown", true, "a\r\n", "a\r\nb\r\n", false},
        {"text read to its end, removed", true, "a\r\n", nullptr, false},
        {"image of 11 bytes, its last byte other", false, "MZ image 11", "MZ image 12", false},
        {"text over two reads, unchanged", true, long_text.c_str(), long_text.c_str(), true},
        {"text over two reads, one byte other after the first", true, long_text.c_str(),
         other_long_text.c_str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive('C');
        drive.WriteFile("C:\\FILE", c.written);
        const FileAsRead as_read = c.lines ? ReadTextLines(drive.view(), "C:\\FILE", 2, 10).as_read
                                           : ReadByteImage(drive.view(), "C:\\FILE", 100).as_read;
        const fs::path host = drive.Host("C:\\FILE");
        EXPECT_TRUE(IsStillAsRead(drive.view(), "C:\\FILE", as_read));
        EXPECT_FALSE(as_read.moved_while_read);

        // Written anew, so that the stamp differs even where the bytes do not.
        fs::remove(host);
        if (c.later != nullptr) {
            drive.WriteFile("C:\\FILE", std::string_view(c.later));
        }

        EXPECT_FALSE(IsStillAsRead(drive.view(), "C:\\FILE", as_read));
        EXPECT_EQ(HoldsWhatWasRead(host, as_read), c.still);
    }
}
