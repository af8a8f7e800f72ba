/*
 * Checks how host errors and file modes turn into DOS error numbers and entry states, and that a
 * failed or refused write leaves the old file in place. The tests make real files in a TempDrive
 * and bring about the failures through modes, links and a process-wide size limit. Whatever is
 * changed for the process has to be put back, as later tests run in it too.
 */
#include "platform/host/host_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_view.h"
#include "platform/host/host_posix.h"
#include "support/host_file_checks.h"
#include "support/temp_drive.h"

namespace {

// Lets no file grow past a few bytes while it lives, so that a write fails midway
// as it does on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
        // ignored, the write fails with EFBIG instead.
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers just the soft limit. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_handler_);
    }
    // A copy would restore the limit a second time, perhaps while another object still relies on
    // it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*saved_handler_)(int) = nullptr;
};

}  // namespace

TEST(DosErrorFromErrno, MapsHostErrorsOntoDosNumbers) {
    TempDrive drive('C');
    // Neither NAME exists, but this one's folder does. ENOENT alone cannot tell a missing file
    // from a missing folder, so the path decides: 2 here, 3 for the path below NONE.
    const std::filesystem::path in_folder = drive.Root('C') / "NAME";
    const std::filesystem::path in_no_folder = drive.Root('C') / "NONE" / "NAME";
    struct Case {
        int host_error;
        const std::filesystem::path* path;
        int dos_error;
    };
    const Case cases[] = {
        {ENOENT, &in_folder, 2},   {ENOENT, &in_no_folder, 3}, {ENOTDIR, &in_folder, 3},
        {EMFILE, &in_folder, 4},   {ENFILE, &in_folder, 4},    {EACCES, &in_folder, 5},
        {EPERM, &in_folder, 5},    {EROFS, &in_folder, 5},     {ENOSPC, &in_folder, 101},
        {EDQUOT, &in_folder, 101}, {EIO, &in_folder, 162},     {ENXIO, &in_folder, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_error);
        EXPECT_EQ(DosErrorFromErrno(c.host_error, *c.path), c.dos_error);
    }
}

TEST(ReplaceHostFile, WriteFailingMidwayLeavesTheOldFileAndNoTemporary) {
    TempDrive drive('C');
    drive.WriteFile("C:\\MAIN.KEL", "old contents");
    const std::vector<std::uint8_t> bytes(100, 'n');
    IoFailure failure;
    {
        // The write of 100 bytes stops after 10. The scope ends the limit before the checks, as it
        // would also hold for any file the test runner writes.
        FileSizeLimit limit(10);
        failure = WriteByteImage(drive.view(), "C:\\MAIN.KEL", bytes);
    }
    // EFBIG gives the same number as ENOSPC does in the table above, so a file that hits a size
    // limit is reported like a full disk.
    EXPECT_EQ(failure.error_number, 101);
    EXPECT_EQ(failure.location, "0002:0003");
    EXPECT_EQ(failure.reason, "File too large");  // the host's words for EFBIG
    EXPECT_EQ(
        drive.ReadFile("C:\\MAIN.KEL"),
        std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(drive.Root('C'))) {
        ++entries;
    }
    // The one entry is MAIN.KEL itself; a temporary left behind would make it two.
    EXPECT_EQ(entries, 1);
}

// Read-only is a file without any write bit, whoever runs the program; a folder is
// never read-only, and links are followed.
TEST(StatHostEntry, ReadsTheKindAndReadOnlyFromTheMode) {
    TempDrive drive('C');
    const std::filesystem::path root = drive.Root('C');
    struct Case {
        const char* name;
        HostEntryKind kind;
        bool read_only;
    };
    const auto make_file = [&](const char* name, std::filesystem::perms mode) {
        drive.WriteFile(std::string("C:\\") + name, "x");
        // The mode is set after the contents are written, since a file without write bits could
        // not be opened for writing by an ordinary user.
        std::filesystem::permissions(root / name, mode);
    };
    make_file("WRITABLE", std::filesystem::perms(0644));
    make_file("LOCKED", std::filesystem::perms(0444));
    make_file("OWNER", std::filesystem::perms(0200));
    // The owner cannot write this file, but one write bit is enough for it not to count as
    // read-only.
    make_file("GROUP", std::filesystem::perms(0020));
    drive.MakeFolder("C:\\FOLDER");
    // The folder loses its write bits to show that its status still says not read-only, both
    // directly and through the link TOFOLDER.
    std::filesystem::permissions(root / "FOLDER", std::filesystem::perms(0555));
    std::filesystem::create_directory_symlink(root / "FOLDER", root / "TOFOLDER");
    std::filesystem::create_symlink(root / "LOCKED", root / "TOLOCKED");
    std::filesystem::create_symlink(root / "NONE", root / "DANGLING");
    ASSERT_EQ(::mkfifo((root / "PIPE").c_str(), 0666), 0);
    const Case cases[] = {
        {"WRITABLE", HostEntryKind::kFile, false}, {"LOCKED", HostEntryKind::kFile, true},
        {"OWNER", HostEntryKind::kFile, false},    {"GROUP", HostEntryKind::kFile, false},
        {"FOLDER", HostEntryKind::kFolder, false}, {"TOFOLDER", HostEntryKind::kFolder, false},
        {"TOLOCKED", HostEntryKind::kFile, true},  {"DANGLING", HostEntryKind::kMissing, false},
        {"PIPE", HostEntryKind::kOther, false},    {"NONE", HostEntryKind::kMissing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostEntryStatus status = StatHostEntry(root / c.name);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.read_only, c.read_only);
        // The shorter question must agree with the full status for every kind, links included.
        EXPECT_EQ(IsHostFolder(root / c.name), c.kind == HostEntryKind::kFolder);
    }
    std::filesystem::permissions(root / "FOLDER", std::filesystem::perms(0755));
}

// Removing and replacing refuse exactly the files that the status calls read-only: a
// file that only its group may write is no read-only file.
TEST(StatHostEntry, RemovingAndReplacingRefuseWhatItCallsReadOnly) {
    for (const auto mode : {std::filesystem::perms(0444), std::filesystem::perms(0020)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TempDrive drive('C');
        const std::filesystem::path file = drive.Root('C') / "FILE";
        drive.WriteFile("C:\\FILE", "old");
        std::filesystem::permissions(file, mode);
        // Taken before the file is touched, because the calls below may replace or remove it.
        const bool read_only = StatHostEntry(file).read_only;
        EXPECT_EQ(read_only, mode == std::filesystem::perms(0444));

        // Replacing comes before removing, which would leave nothing to replace. With 0020 both
        // succeed and the file is gone; with 0444 both are refused and it remains.
        EXPECT_EQ(Failed(ReplaceHostFile(file, {'n', 'e', 'w'})), read_only);
        EXPECT_EQ(RemoveHostFile(file), read_only ? kDosAccessDenied : kDosNone);
        EXPECT_EQ(std::filesystem::exists(file), read_only);
        if (read_only) {
            std::filesystem::permissions(file, std::filesystem::perms(0644));
        }
    }
}
