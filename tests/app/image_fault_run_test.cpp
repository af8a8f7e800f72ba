// A save into a disk image that fails, or is cut short by a crash, at each write and flush
// of the image and of its journal; and an image that another program holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fault_environment.h"
#include "support/host_skips.h"
#include "support/image_installation.h"
#include "support/run_kelconf.h"

namespace {

constexpr int kCrashStatus = 99;  // as the fault library ends a process it crashes
constexpr std::string_view kEdits = "d\n3\n2\nn\nt\nN\na\nd\nzip\nm\n";
constexpr const char* kFaultReport = "kelconf test fault: ";

// In place, or into a folder made beforehand, so that the save is the only change.
enum class Save { kInPlace, kMoveInside };

// Both kinds of save type the same edits and end with s. They differ in the folder named first, so
// one table of fault points serves both.
std::string TypedFor(Save save) {
    return (save == Save::kMoveInside ? "k\nC:\\APPS\\KEL\n" : "") + std::string(kEdits) + "s\n";
}

struct Scene {
    ScratchFolder scratch;
    TestImage image;
    InstallationBytes old_files;
};

// May be called again on a scene to start over. \APPS is made before \APPS\KEL because it is the
// parent, and old_files is read back last so that it matches what the image really holds.
void Prepare(Scene& scene) {
    scene.image = MakeDemoImage(DemoImage::kFat16Mbr, scene.scratch.path());
    PutInstallation(scene.image, "\\KEL");
    PutFolder(scene.image, "\\APPS");
    PutFolder(scene.image, "\\APPS\\KEL");
    scene.old_files = TakeInstallation(scene.image, "\\KEL");
}

RunResult RunOn(const Scene& scene, std::string_view typed, std::vector<std::string> environment,
                std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = ImageDriveArguments('C', scene.image);
    arguments.insert(arguments.end(), {"--path", "C:\\KEL"});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunKelconfWith(arguments, scene.scratch.path().string(), typed, environment);
}

// Every file holds its old bytes, where it was and nowhere else, and the image is clean.
void ExpectOldInstallation(const Scene& scene) {
    EXPECT_EQ(TakeInstallation(scene.image, "\\KEL"), scene.old_files);
    // This matters after a failed move: a file already copied to the new folder would be a
    // leftover there even if \KEL were intact.
    for (const char* name : kInstallationNames) {
        EXPECT_FALSE(HasEntry(scene.image, std::string("\\APPS\\KEL\\") + name)) << name;
    }
    EXPECT_EQ(FsckComplaints(scene.image), "");
    EXPECT_FALSE(std::filesystem::exists(JournalOf(scene.image)));
}

// A function and a file name, joined by the tests with a call number and an outcome, as in
// pwrite:3:EIO:name for the third pwrite on that file.
struct FaultPoint {
    const char* function;
    std::string name;  // the last name of the file the call is on
};

std::vector<FaultPoint> PointsOf(const Scene& scene) {
    const std::string image = scene.image.path.filename().string();
    const std::string journal = JournalOf(scene.image).filename().string();
    const std::string folder = scene.scratch.path().filename().string();
    // The folder is synced as well as the files, since on POSIX a name made in it or removed from
    // it is durable once the folder itself is flushed.
    return {{"pwrite", image},  {"fsync", image},  {"pwrite", journal},
            {"fsync", journal}, {"fsync", folder}, {"unlink", journal}};
}

TEST(ImageSaveFault, AFailedWriteOrFlushLeavesEveryOldFile) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "fsck.fat", "mcopy", "sfdisk");
    SKIP_FOR_WINDOWS_PROGRAM("the fault library is preloaded into the POSIX program");
    for (const Save save : {Save::kInPlace, Save::kMoveInside}) {
        Scene scene;
        Prepare(scene);
        for (const FaultPoint& point : PointsOf(scene)) {
            // The number of calls is not known beforehand, so the count runs until one is not
            // reached. If a save makes four such calls, rounds 1 to 4 fail and round 5 saves
            // normally and ends the loop.
            for (int call = 1;; ++call) {
                const std::string fault =
                    point.function + (":" + std::to_string(call)) + ":EIO:" + point.name;
                SCOPED_TRACE(fault + (save == Save::kInPlace ? " in place" : " moving"));
                const RunResult run = RunOn(scene, TypedFor(save), FaultEnvironment(fault));
                // The report on standard error tells whether the fault struck. The exit status
                // alone could not tell a call that was never reached from a failure that the
                // program swallowed.
                if (run.errors.find(kFaultReport) == std::string::npos) {
                    EXPECT_EQ(run.exit_status, 0) << run.errors;
                    // A point that no call matches would end the loop in its first round with
                    // nothing tested.
                    EXPECT_GT(call, 1) << "the save makes this call";
                    Prepare(scene);  // saved: the next point starts from the old files again
                    break;
                }
                EXPECT_NE(run.exit_status, 0) << run.errors;
                EXPECT_NE(run.transcript.find("Runtime error "), std::string::npos);
                // The next round reuses this image without preparing it again, so it relies on the
                // old files being back.
                ExpectOldInstallation(scene);
            }
        }
    }
}

// A crash leaves one whole installation, old or new; a journal that it leaves makes it the
// old one, put back by the next run, whatever it is, before it reads.
// True when it is the old one.
bool ExpectOneWholeInstallation(const Scene& scene, Save save, const InstallationBytes& saved,
                                bool journal) {
    // The entry is looked up first because a finished move leaves no launcher in \KEL. Element 0
    // of old_files has to be KEL.COM, and the edits have to change its bytes, or an in-place save
    // would pass for the old one.
    const bool old = HasEntry(scene.image, "\\KEL\\KEL.COM") &&
                     TakeFile(scene.image, "\\KEL\\KEL.COM") == scene.old_files[0];
    // With a journal the old files are demanded even if KEL.COM looks new, so a rollback that did
    // not happen fails here and is not taken for a finished save.
    if (journal || old) {
        ExpectOldInstallation(scene);
        return true;
    }
    EXPECT_EQ(TakeInstallation(scene.image, save == Save::kInPlace ? "\\KEL" : "\\APPS\\KEL"),
              saved);
    EXPECT_EQ(FsckComplaints(scene.image), "");
    EXPECT_FALSE(std::filesystem::exists(JournalOf(scene.image)));
    return false;
}

TEST(ImageSaveFault, ACrashAtAnyStepIsRolledBackByTheNextRun) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "fsck.fat", "mcopy", "sfdisk");
    for (const Save save : {Save::kInPlace, Save::kMoveInside}) {
        Scene scene;
        Prepare(scene);
        // A run without a fault gives the bytes to compare with, which assumes that the same
        // answers save the same bytes each time. It stops the test if it fails, since no reference
        // would be left.
        ASSERT_EQ(RunOn(scene, TypedFor(save), {}).exit_status, 0);
        const InstallationBytes saved =
            TakeInstallation(scene.image, save == Save::kInPlace ? "\\KEL" : "\\APPS\\KEL");
        Prepare(scene);
        int rolled_back = 0;
        for (const FaultPoint& point : PointsOf(scene)) {
            for (int call = 1;; ++call) {
                const std::string fault =
                    point.function + (":" + std::to_string(call)) + ":CRASH:" + point.name;
                SCOPED_TRACE(fault + (save == Save::kInPlace ? " in place" : " moving"));
                const RunResult run = RunOn(scene, TypedFor(save), FaultEnvironment(fault));
                // Another status means that the save ended before reaching this call number, so it
                // must have succeeded and the point is done.
                if (run.exit_status != kCrashStatus) {
                    EXPECT_EQ(run.exit_status, 0) << run.errors;
                    Prepare(scene);
                    break;
                }
                // Looked up before the next run, because that run is expected to remove the
                // journal.
                const bool journal = std::filesystem::exists(JournalOf(scene.image));

                // Nothing is typed and nothing is saved, so whatever is put back comes from
                // opening the image. The note about the journal is expected in spite of --quiet.
                const RunResult next = RunOn(scene, "", {}, {"--show", "--quiet"});

                if (journal) {
                    ++rolled_back;
                    EXPECT_EQ(next.exit_status, 0) << next.errors;
                    EXPECT_NE(next.errors.find("journal " + JournalOf(scene.image).string()),
                              std::string::npos)
                        << next.errors;
                }
                // A save that got through has changed the image, so it is rebuilt. After a
                // rollback the old files are already in place for the next crash.
                if (!ExpectOneWholeInstallation(scene, save, saved, journal)) {
                    Prepare(scene);
                }
            }
        }
        // Without this count the test would pass even if no crash ever left a journal to roll
        // back.
        EXPECT_GT(rolled_back, 3) << "crashes after the journal was written";
    }
}

// A lock that the test holds as an emulator would.
class HeldImage {
  public:
    // LOCK_NB makes a lock held elsewhere fail at once where it would otherwise hang the test. A
    // failed open gives -1, which flock refuses, so the same check catches it.
    explicit HeldImage(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDWR)) {
        EXPECT_EQ(::flock(descriptor_, LOCK_EX | LOCK_NB), 0);
    }
    // There is no explicit unlock: a flock lock ends when the last descriptor of its open file is
    // closed.
    ~HeldImage() {
        ::close(descriptor_);
    }
    // A copy would close the same descriptor a second time.
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

  private:
    int descriptor_;
};

TEST(ImageHeldElsewhere, IsReadButNeverWrittenAndARepairWaitsForIt) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "fsck.fat", "mcopy", "sfdisk");
    SKIP_FOR_WINDOWS_PROGRAM("a POSIX lock is no Windows share mode");
    Scene scene;
    Prepare(scene);
    const std::vector<std::uint8_t> before = ReadWholeFile(scene.image.path);
    const std::string image = scene.image.path.string();
    {
        // The block bounds the lock, which is gone before the last run below.
        const HeldImage held(scene.image.path);

        const RunResult run = RunOn(scene, TypedFor(Save::kInPlace), {});

        EXPECT_EQ(run.exit_status, 5);
        // Searching backwards from position 0 can match only at the start, so this asks for the
        // warning to come first while other lines may follow.
        EXPECT_EQ(run.errors.rfind("kelconf: drive C: is " + image +
                                       ", which another program holds (the emulator may still "
                                       "have it mounted): saving into it will be refused\n",
                                   0),
                  0u)
            << run.errors;
        EXPECT_NE(run.errors.find("kelconf: cannot open C:\\KEL\\KEL.COM (" + image +
                                  "::\\KEL\\KEL.COM) for writing: another program holds the "
                                  "image file"),
                  std::string::npos)
            << run.errors;
        // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of a whole
        // image.
        EXPECT_TRUE(ReadWholeFile(scene.image.path) == before);

        // The text is no real journal. The expected answer is still that a repair is waiting, and
        // even --show is refused, though the held image could be read while it had no journal.
        WriteWholeFile(JournalOf(scene.image), BytesOf("a journal of a change cut short"));
        const RunResult waiting = RunOn(scene, "q\n", {}, {"--show"});

        EXPECT_EQ(waiting.exit_status, 66);
        EXPECT_EQ(waiting.errors, "kelconf: drive C: a repair is waiting for " + image +
                                      ": its journal " + JournalOf(scene.image).string() +
                                      " puts back a change that did not finish, but another "
                                      "program holds the image file: the emulator may still "
                                      "have it mounted\n");
        EXPECT_TRUE(ReadWholeFile(scene.image.path) == before);
    }
    // The made-up journal must go before the last run, which then shows that the image opens
    // normally once the lock is released.
    std::filesystem::remove(JournalOf(scene.image));
    EXPECT_EQ(RunOn(scene, "q\n", {}).exit_status, 0);
}

}  // namespace
