/*
 * Checks, against locks held by a real second process, that a locked image can be read but not
 * changed, and that a waiting journal is not applied while the image is held or read-only.
 * LockingProcess forks the holder and talks to it over two pipes: one reports that the lock is in
 * place, the other ends the child when it closes. The lock therefore lasts exactly as long as the
 * object, and the tests place it in a scope to say when the image is free again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fat/fat_engine_fixture.h"
#include "fat/fat_fault_fixture.h"

namespace {

// Linux keeps these two kinds apart, so a program that looks for one does not notice the other;
// both have to be tried.
enum class LockKind { kFlock, kOfd };

// Another process that holds a lock on the image until the test lets it go.
class LockingProcess {
  public:
    // Returns after the child has reported on its lock, so the test never races against it.
    LockingProcess(const std::filesystem::path& path, LockKind kind) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release_), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            // Both kinds of lock belong to the open file description, so the child opens the file
            // for itself.
            const int descriptor = ::open(path.c_str(), O_RDWR);
            bool locked = false;
            if (kind == LockKind::kFlock) {
                locked = ::flock(descriptor, LOCK_EX) == 0;
            } else {
                // The empty braces also zero l_pid, which F_OFD_SETLK demands.
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = 100;  // as an emulator locks a few bytes of its disk
                lock.l_len = 10;
                locked = ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
            }
            const char said = locked ? 'y' : 'n';
            (void)!::write(ready[1], &said, 1);
            // This read blocks until the parent closes its end. The child closed its own copy of
            // that end above; otherwise the pipe would stay open and the child would wait forever.
            char ignored = 0;
            (void)!::read(release_[0], &ignored, 1);
            // Leaves without running the destructors and exit handlers copied from the test
            // process; the lock goes with the process.
            std::_Exit(0);
        }
        ::close(release_[0]);
        ::close(ready[1]);
        char said = 0;
        // The parent has closed its writing end, so a child that dies early gives 0 here and a
        // failed test, not a hang.
        EXPECT_EQ(::read(ready[0], &said, 1), 1);
        EXPECT_EQ(said, 'y');
        ::close(ready[0]);
    }
    // Closing the pipe comes first, since the child ends only then; waiting first would hang.
    // After the wait the lock is surely gone.
    ~LockingProcess() {
        ::close(release_[1]);
        ::waitpid(child_, nullptr, 0);
    }
    // A copy would close the same pipe and wait for the same child twice.
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

  private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
};

TEST(FatImageLock, AnImageThatAnotherProgramLocksIsReadButNeverWritten) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    for (const LockKind kind : {LockKind::kFlock, LockKind::kOfd}) {
        SCOPED_TRACE(kind == LockKind::kFlock ? "flock" : "an OFD lock");
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(ImageKind::kFloppy, scratch.path());
        const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
        LockingProcess locker(image.path, kind);
        OpenVolume open = OpenTestVolume(image);
        ASSERT_NE(open.image, nullptr);
        EXPECT_TRUE(open.image->held_elsewhere);
        EXPECT_EQ(ReadFatFile(open.volume, "\\KEL\\KEL.CFG", 100).bytes,
                  InstallationFiles()[2].bytes);
        const FatChangeResult refused = ChangeFatFiles(open.volume, SavedInstallation("\\KEL"));
        // Error 5 is DOS's access denied.
        EXPECT_EQ(refused.result.error_number, 5);
        EXPECT_EQ(refused.result.reason,
                  "another program holds the image file: the emulator may still have it mounted");
        EXPECT_EQ(MakeFatFolder(open.volume, "\\NEW", {}).error_number, 5);
        EXPECT_EQ(ReadWholeFile(image.path), before);
    }
}

TEST(FatImageLock, AJournalWaitsWhileTheImageIsHeldOrReadOnly) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy");
    ScratchFolder scratch;
    const TestImage image =
        MakeScenarioImage(Scenario::kInPlace, ImageKind::kFloppy, scratch.path());
    // The crash happens in a child process, so it cannot take the test down with it.
    const pid_t child = ::fork();
    if (child == 0) {
        RunScenario(image, Scenario::kInPlace, {FaultKind::kCrash, 9});
        std::_Exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The crash must come after the journal was written, or there would be no repair to wait for.
    ASSERT_TRUE(std::filesystem::exists(JournalOf(image)));
    const std::string waiting = "a repair is waiting for " + image.path.string() +
                                ": its journal " + JournalOf(image).string() +
                                " puts back a change that did not finish, but ";
    std::shared_ptr<FatImage> opened;
    {
        LockingProcess locker(image.path, LockKind::kFlock);
        const FatOpenResult held = OpenFatImage(opened, image.path);
        EXPECT_EQ(held.refusal, FatRefusal::kRepairWaiting);
        EXPECT_EQ(held.message,
                  waiting +
                      "another program holds the image file: the emulator may still have it "
                      "mounted");
    }
    std::filesystem::permissions(image.path, std::filesystem::perms::owner_read);
    const FatOpenResult read_only = OpenFatImage(opened, image.path);
    EXPECT_EQ(read_only.refusal, FatRefusal::kRepairWaiting);
    EXPECT_EQ(read_only.message, waiting + "the image file is read-only");
    // Adds the write permission to the read permission left above; replacing it would make the
    // image unreadable.
    std::filesystem::permissions(image.path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // With neither lock nor read-only file in the way, the same journal is now applied, and the
    // note tells of it.
    const FatOpenResult repaired = OpenFatImage(opened, image.path);
    EXPECT_FALSE(Failed(repaired));
    EXPECT_FALSE(repaired.note.empty());
    opened = {};
    ExpectScenarioUndone(image, Scenario::kInPlace);
}

}  // namespace
