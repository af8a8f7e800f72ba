// The whole program on drives kept in disk images: images made by mkfs.fat and sfdisk,
// the installation put in and taken out with mtools, and fsck.fat judging the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo_installation.h"
#include "support/host_skips.h"
#include "support/image_installation.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"

namespace {

// New display options in KEL.COM; deleting ZIP shortens MAIN.KEL and KEL.CFG.
constexpr std::string_view kEdits = "d\n3\n2\nn\nt\nN\na\nd\nzip\nm\n";

// Joins the image's host path and a path inside it with "::", so \KEL in an image gives "<host
// path of the image>::\KEL". The expected messages and the JSON report both name files this way.
std::string Hosted(const TestImage& image, std::string_view inside) {
    return ProgramHostPath(image.path) + "::" + std::string(inside);
}

// The same answers on a folder drive holding the same installation: the bytes and the
// transcript that the image drive must give.
struct FolderRun {
    RunResult run;
    InstallationBytes saved;
};

// Runs the same typed answers on a fresh folder drive. saved_in is the DOS folder read afterwards:
// C:\KEL when the run saves in place, or the target folder when the answers move the installation.
// C:\APPS is made beforehand so that a move into it has an existing parent.
FolderRun RunOnFolderDrive(std::string_view typed, std::string_view saved_in) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\TOOLS");
    WriteDemoTools(drive.Host("C:\\TOOLS"));
    drive.MakeFolder("C:\\APPS");
    // The run has to finish before its files can be read, so saved starts empty here and is filled
    // by the next statement.
    FolderRun folder{RunKelconf(drive, "C:\\", typed, {.path_variable = "C:\\KEL"}), {}};
    folder.saved = ReadInstallation(drive.Host(saved_in));
    return folder;
}

// Puts the drive options first, then --path C:\KEL, then the extra options, and starts the program
// in the scratch folder. It passes no environment, so tests that set KELCONF_DRIVES call
// RunKelconfWith themselves.
RunResult RunOnImages(const std::vector<std::string>& drives, const ScratchFolder& scratch,
                      std::string_view typed, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = drives;
    arguments.insert(arguments.end(), {"--path", "C:\\KEL"});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunKelconfWith(arguments, scratch.path().string(), typed);
}

// The FAT12 logical partition that the FAT32 one follows in its image.
TestImage SmallPartitionOf(const TestImage& logical) {
    // Both TestImage values name the same file, so a change made through one also changes the file
    // behind the other. The products are 5,242,880 and 4,194,304 bytes, and 4 is the number that
    // the tests pass to --partition to choose this FAT12 file system.
    return {logical.path, 10240ull * 512, 8192ull * 512, 4, "FAT12"};
}

// This has to be a macro: a GoogleTest skip returns only from the function it stands in, so a
// helper function would let the test body run on.
#define SKIP_WITHOUT_IMAGE_TOOLS() SKIP_WITHOUT_TOOLS("mkfs.fat", "fsck.fat", "mcopy", "sfdisk")

TEST(ImageDrive, SavesInPlaceTheBytesThatAFolderDriveGets) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    const std::string typed = std::string(kEdits) + "s\n";
    // One reference run serves all four image kinds, since neither the transcript nor the saved
    // bytes may depend on where the drive is kept. Its exit status is asserted first, as comparing
    // with a failed run would prove nothing.
    const FolderRun expected = RunOnFolderDrive(typed, "C:\\KEL");
    ASSERT_EQ(expected.run.exit_status, 0) << expected.run.errors;
    for (const DemoImage kind : {DemoImage::kFloppy, DemoImage::kFat16Mbr, DemoImage::kFat32Logical,
                                 DemoImage::kFixedVhd}) {
        SCOPED_TRACE(DemoImageName(kind));
        // Each kind gets its own scratch folder, so no image or journal of an earlier round can
        // affect the next one.
        ScratchFolder scratch;
        const TestImage image = MakeDemoImage(kind, scratch.path());
        PutInstallation(image, "\\KEL");

        const RunResult run = RunOnImages(ImageDriveArguments('C', image), scratch, typed);

        EXPECT_EQ(run.exit_status, 0) << run.errors;
        // The transcript must match the folder run exactly; what is particular to an image goes to
        // the error stream, which is compared further down.
        EXPECT_EQ(run.transcript, expected.run.transcript);
        EXPECT_EQ(TakeInstallation(image, "\\KEL"), expected.saved);
        EXPECT_EQ(FsckComplaints(image), "");
        // A journal file still present after a completed save would fail the test, even with the
        // right bytes in the image.
        EXPECT_FALSE(std::filesystem::exists(JournalOf(image)));
        // The whole error stream is compared, so an additional warning fails as well. The DOS
        // folder is shown with a closing backslash, the path inside the image without one.
        EXPECT_EQ(run.errors, "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ (" +
                                  Hosted(image, "\\KEL") + ")\nkelconf: an emulator that has " +
                                  ProgramHostPath(image.path) +
                                  " mounted must be restarted, or mount the image again, before "
                                  "DOS sees the change\n");
    }
}

// The files put in under names in another case carry long-name entries, which go with
// their files.
TEST(ImageDrive, MovesTheInstallationInsideTheImageInOneChange) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    // The y answers the question whether to create the folder, because C:\APPS exists but KEL
    // below it does not. The edits come after the move is chosen, and the closing s writes both
    // together.
    const std::string typed = "k\nC:\\APPS\\KEL\ny\n" + std::string(kEdits) + "s\n";
    const FolderRun expected = RunOnFolderDrive(typed, "C:\\APPS\\KEL");
    ASSERT_EQ(expected.run.exit_status, 0) << expected.run.errors;
    ScratchFolder scratch;
    const TestImage image = MakeDemoImage(DemoImage::kFat16Mbr, scratch.path());
    PutInstallation(image, "\\KEL", {"Kel.com", "main.KEL", "kel.cfg"});
    PutFolder(image, "\\APPS");

    const RunResult run = RunOnImages(ImageDriveArguments('C', image), scratch, typed);

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.transcript, expected.run.transcript);
    EXPECT_EQ(TakeInstallation(image, "\\APPS\\KEL"), expected.saved);
    // The bytes found in the new folder do not show that the old ones are gone, so each old name
    // is looked up separately.
    for (const char* name : kInstallationNames) {
        EXPECT_FALSE(HasEntry(image, std::string("\\KEL\\") + name)) << name;
    }
    // The lower-case "el." occurs in the long names Kel.com and kel.cfg but not in the upper-case
    // KEL.COM and KEL.CFG, so a match points to a long-name entry left behind.
    EXPECT_EQ(ListWithTools(image, "\\KEL").find("el."), std::string::npos)
        << "no long name is left of the old files";
    EXPECT_EQ(FsckComplaints(image), "");
    // A search rather than an equality, since this stream also carries other messages of the same
    // save.
    EXPECT_NE(
        run.errors.find("kelconf: erased the old KEL.COM, MAIN.KEL and KEL.CFG in C:\\KEL\\ (" +
                        Hosted(image, "\\KEL") + ")\n"),
        std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("RESCAN"), std::string::npos) << "an image is mounted again";
}

// A move between drives cannot be one change; nothing is written, and the menu comes back.
TEST(ImageDrive, RefusesAMoveBetweenAnImageAndAnotherDrive) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    ScratchFolder scratch;
    const TestImage image = MakeDemoImage(DemoImage::kFat32Logical, scratch.path());
    PutInstallation(image, "\\KEL");
    const auto folder = scratch.path() / "folder";
    std::filesystem::create_directories(folder / "NEW");
    const TestImage small = SmallPartitionOf(image);
    // The second case stays within one image file: C: and D: are then two partitions of it, and
    // the move is refused all the same.
    const struct {
        const char* name;
        std::vector<std::string> other_drive;
    } cases[] = {
        {"a folder", {"--drive", "D=" + ProgramHostPath(folder)}},
        {"another partition of the image",
         {"--drive", "D=" + ProgramHostPath(image.path), "--partition", "D=4"}},
    };
    // D:\NEW has to exist before the snapshot on the next line, or the later comparison would see
    // this setup step as a change. As the folder exists, the typed answers need no y for creating
    // it.
    PutFolder(small, "\\NEW");
    const std::vector<std::uint8_t> before = ReadWholeFile(image.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> drives = ImageDriveArguments('C', image);
        drives.insert(drives.end(), c.other_drive.begin(), c.other_drive.end());

        // Choosing the folder with k is accepted; the refusal comes only at s. The q then reaches
        // the menu that has come back, which is why the run still exits with 0.
        const RunResult run = RunOnImages(drives, scratch, "k\nD:\\NEW\ns\nq\n");

        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_NE(run.transcript.find("\nNot saved: a move from C: to D: is refused, as one of "
                                      "them is a disk image\n" +
                                      std::string(kMenuPrompt) + "q\n"),
                  std::string::npos)
            << run.transcript;
        EXPECT_EQ(run.errors, "") << "one lock is taken for both partitions";
        // The comparison covers the whole file, so a stray write to either partition or to the
        // partition table would be noticed.
        EXPECT_TRUE(ReadWholeFile(image.path) == before);
        EXPECT_TRUE(std::filesystem::is_empty(folder / "NEW"));
    }
}

TEST(ImageDrive, ShowReportsTheImageItsPartitionAndFileSystem) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    ScratchFolder scratch;
    const TestImage hard_disk = MakeDemoImage(DemoImage::kFat16Mbr, scratch.path());
    PutInstallation(hard_disk, "\\KEL");
    const TestImage floppy = MakeDemoImage(DemoImage::kFloppy, scratch.path());
    // No option asks for a read-only drive here; the expected read_only of A: rests on this file
    // permission alone.
    std::filesystem::permissions(floppy.path, std::filesystem::perms::owner_read);
    const std::vector<std::string> drives = {"--drive", "A=" + ProgramHostPath(floppy.path),
                                             "--drive", "C=" + ProgramHostPath(hard_disk.path)};

    const RunResult json = RunOnImages(drives, scratch, "", {"--show=json"});
    const RunResult text = RunOnImages(drives, scratch, "", {"--show"});

    ASSERT_EQ(json.exit_status, 0) << json.errors;
    const nlohmann::json report = nlohmann::json::parse(json.transcript);
    // The floppy has no partition table, so its partition is null, which differs from the 0 of the
    // hard disk's first partition. The text report leaves the partition out for the floppy in the
    // same way.
    const nlohmann::json floppy_drive = {
        {"letter", "A"},        {"image", ProgramHostPath(floppy.path)},
        {"partition", nullptr}, {"file_system", "FAT12"},
        {"read_only", true},    {"from", "--drive"}};
    const nlohmann::json hard_disk_drive = {
        {"letter", "C"},      {"image", ProgramHostPath(hard_disk.path)},
        {"partition", 0},     {"file_system", "FAT16"},
        {"read_only", false}, {"from", "--drive"}};
    EXPECT_EQ(report["drives"], nlohmann::json::array({floppy_drive, hard_disk_drive}));
    EXPECT_EQ(report["files"]["KEL.COM"]["host"], Hosted(hard_disk, "\\KEL\\KEL.COM"));
    ASSERT_EQ(text.exit_status, 0) << text.errors;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // report begins with this drive list.
    EXPECT_EQ(text.transcript.rfind(
                  "Drives\n  A: " + ProgramHostPath(floppy.path) +
                      ", FAT12, read-only (from --drive)\n  C: " + ProgramHostPath(hard_disk.path) +
                      ", partition 0, FAT16 (from --drive)\n",
                  0),
              0u)
        << text.transcript;
    EXPECT_NE(text.transcript.find("  MAIN.KEL: C:\\KEL\\MAIN.KEL (" +
                                   Hosted(hard_disk, "\\KEL\\MAIN.KEL") + ")\n"),
              std::string::npos);

    // The same hard disk now comes from KELCONF_DRIVES, and the expected entry is a copy in which
    // only "from" differs. This shows that the source of a mapping does not alter how the image is
    // read.
    const RunResult listed =
        RunKelconfWith({"--show=json", "--path", "C:\\KEL"}, scratch.path().string(), "",
                       {"KELCONF_DRIVES=C=" + ProgramHostPath(hard_disk.path)});
    ASSERT_EQ(listed.exit_status, 0) << listed.errors;
    nlohmann::json from_environment = hard_disk_drive;
    from_environment["from"] = "KELCONF_DRIVES";
    EXPECT_EQ(nlohmann::json::parse(listed.transcript)["drives"],
              nlohmann::json::array({from_environment}));
}

// A file that is no image kelconf can read, or a partition that is none, is the option's
// fault; a form that qemu-img converts stops the run with the advice.
TEST(ImageDrive, RefusesWhatItCannotReadNamingTheFile) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    ScratchFolder scratch;
    const TestImage image = MakeDemoImage(DemoImage::kFat16Mbr, scratch.path());
    const auto text_file = scratch.path() / "notes.txt";
    WriteWholeFile(text_file, BytesOf("no disk image at all\n"));
    const std::string image_path = ProgramHostPath(image.path);
    const std::string text_path = ProgramHostPath(text_file);
    // The first two cases give the same bad file through the option and through the variable, and
    // the message must blame whichever was used. The third has a readable image but an empty
    // partition entry, so the fault is laid on --partition.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        std::string errors;
    } cases[] = {
        {{"--drive", "C=" + text_path},
         {},
         64,
         "kelconf: --drive: drive C: " + text_path +
             " is no disk image that kelconf can read: neither a FAT file system nor a "
             "partition table\n"},
        {{},
         {"KELCONF_DRIVES=C=" + text_path},
         64,
         "kelconf: KELCONF_DRIVES: drive C: " + text_path +
             " is no disk image that kelconf can read: neither a FAT file system nor a "
             "partition table\n"},
        {{"--drive", "C=" + image_path, "--partition", "C=2"},
         {},
         64,
         "kelconf: --partition: drive C: partition 2 of " + image_path + " is empty\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        // A q is supplied, yet the transcript must stay empty: the run ends before the menu is
        // shown.
        const RunResult run =
            RunKelconfWith(c.arguments, scratch.path().string(), "q\n", c.environment);
        EXPECT_EQ(run.exit_status, c.status);
        // The hint about --help follows these usage errors with status 64. The qcow2 run below
        // ends with 66 and must not print the hint.
        EXPECT_EQ(run.errors, c.errors + "Try 'kelconf --help' for more information.\n");
        EXPECT_EQ(run.transcript, "");
    }

    // The second skip stands here so that the cases above run even without qemu-img; a failure
    // they recorded still fails the test.
    SKIP_WITHOUT_TOOLS("qemu-img");
    const auto qcow = scratch.path() / "hd.qcow2";
    ASSERT_EQ(RunCommand("qemu-img convert -O qcow2 " + ShellQuoted(image.path) + " " +
                         ShellQuoted(qcow)),
              0);
    const RunResult run =
        RunKelconfWith({"--drive", "C=" + ProgramHostPath(qcow)}, scratch.path().string(), "q\n");
    EXPECT_EQ(run.exit_status, 66);
    EXPECT_EQ(run.errors, "kelconf: drive C: " + ProgramHostPath(qcow) +
                              " is a qcow2 image, which kelconf cannot read; qemu-img convert -O "
                              "raw makes a raw copy that it can read\n");
}

// An image of KELCONF_DRIVES that kelconf cannot read stops the run as one of --drive does,
// alone or beside a folder drive: neither lost behind "no DOS drive is mapped" nor left out
// of a run that goes on without it.
TEST(ImageDrive, AnImageOfTheDrivesVariableThatCannotBeReadStopsTheRun) {
    ScratchFolder scratch;
    const auto qcow = scratch.path() / "hd.qcow2";
    // The explicit length 8 is needed because the literal contains zero bytes; without it the
    // string would end after four. With the 504 zeros the file is 512 bytes long, enough to be
    // recognised as qcow2 without qemu-img, so this test needs no tools.
    WriteWholeFile(qcow, BytesOf(std::string("QFI\xfb\0\0\0\3", 8) + std::string(504, '\0')));
    const auto folder = scratch.path() / "c";
    std::filesystem::create_directory(folder);
    const std::string qcow_path = ProgramHostPath(qcow);
    const std::string advice =
        " is a qcow2 image, which kelconf cannot read; qemu-img convert "
        "-O raw makes a raw copy that it can read\n";
    // In the second case C: is a usable folder and only D: is unreadable. The run must still stop,
    // with a message that names D: and an empty transcript.
    const struct {
        std::string drives;
        std::string errors;
    } cases[] = {
        {"C=" + qcow_path, "kelconf: drive C: " + qcow_path + advice},
        {"C=" + ProgramHostPath(folder) + ";D=" + qcow_path,
         "kelconf: drive D: " + qcow_path + advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drives);
        const RunResult run =
            RunKelconfWith({"--show"}, scratch.path().string(), "", {"KELCONF_DRIVES=" + c.drives});
        EXPECT_EQ(run.exit_status, 66);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.transcript, "");
    }
}

// IMGMOUNT and a MOUNT of a file map image drives; what maps none is skipped with a warning.
TEST(ImageDrive, TakesTheImagesThatTheEmulatorConfigurationMounts) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    ScratchFolder scratch;
    const TestImage logical = MakeDemoImage(DemoImage::kFat32Logical, scratch.path());
    PutInstallation(logical, "\\KEL");
    // Both partitions get a \KEL folder, so the autoexec's "cd \kel" finds its target whether C:
    // is partition 5 or, in the last run, partition 4.
    PutInstallation(SmallPartitionOf(logical), "\\KEL");
    const TestImage floppy = MakeDemoImage(DemoImage::kFloppy, scratch.path());
    WriteWholeFile(scratch.path() / "notes.txt", BytesOf("no disk image\n"));
    WriteWholeFile(scratch.path() / "dosbox.conf",
                   BytesOf("[autoexec]\n"
                           "imgmount c hd32.img -t hdd -fs fat -o partidx=5\n"
                           "IMGMOUNT D \"floppy.img\" -t floppy -ro\n"
                           "imgmount 2 hd32.img -fs none\n"
                           "imgmount e notes.txt\n"
                           "imgmount f floppy.img other.img\n"
                           "mount g floppy.img\n"
                           "c:\n"
                           "cd \\kel\n"));

    const RunResult run = RunKelconfWith({"--dosbox-conf", "dosbox.conf", "--show=json", "--quiet"},
                                         scratch.path().string(), "");

    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const nlohmann::json drives = nlohmann::json::parse(run.transcript)["drives"];
    // Six lines mount something, but the drive number 2 and the text file on E: are dropped, which
    // leaves C:, D:, F: and G: at indexes 0 to 3. F: stays because the first of its two images can
    // be read.
    ASSERT_EQ(drives.size(), 4u) << drives;
    EXPECT_EQ(drives[0]["partition"], 5);
    EXPECT_EQ(drives[0]["file_system"], "FAT32");
    EXPECT_EQ(drives[0]["from"], "dosbox.conf:2");
    EXPECT_EQ(drives[1]["read_only"], true);
    EXPECT_EQ(drives[1]["partition"], nullptr);
    EXPECT_EQ(drives[2]["letter"], "F");
    EXPECT_EQ(drives[3]["letter"], "G");
    EXPECT_EQ(drives[3]["image"], ProgramHostPath(floppy.path));
    EXPECT_EQ(nlohmann::json::parse(run.transcript)["current_directory"], "C:\\KEL")
        << "CD in the autoexec reads the image";
    const std::string notes_path = ProgramHostPath(scratch.path() / "notes.txt");
    // The warnings about the configuration appear in full although --quiet is given, in the order
    // of the lines that caused them.
    EXPECT_EQ(run.errors,
              "kelconf: dosbox.conf:4: IMGMOUNT 2 is skipped: a drive number mounts a disk to "
              "boot from, not a DOS drive\n"
              "kelconf: dosbox.conf:5: IMGMOUNT is skipped: drive E: " +
                  notes_path +
                  " is no disk image that kelconf can read: neither a FAT file system nor a "
                  "partition table\n"
                  "kelconf: dosbox.conf:6: IMGMOUNT gives drive F: 2 images to swap: kelconf "
                  "reads only the first, floppy.img\n");

    // The --partition option wins over the partidx=5 in the configuration: C: becomes the FAT12
    // partition 4 instead of the FAT32 one.
    const RunResult chosen = RunKelconfWith(
        {"--dosbox-conf", "dosbox.conf", "--partition", "C=4", "--show=json", "--quiet"},
        scratch.path().string(), "");
    ASSERT_EQ(chosen.exit_status, 0) << chosen.errors;
    EXPECT_EQ(nlohmann::json::parse(chosen.transcript)["drives"][0]["file_system"], "FAT12");
}

// The folder made in the Kel directory dialogue is written at once, and goes again at the
// end of a run that leaves it empty.
TEST(ImageDrive, QuitTakesAwayTheEmptyFolderThatTheRunMade) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    ScratchFolder scratch;
    const TestImage image = MakeDemoImage(DemoImage::kFloppy, scratch.path());
    PutInstallation(image, "\\KEL");
    std::vector<std::string> arguments = ImageDriveArguments('C', image);
    arguments.insert(arguments.end(), {"--path", "C:\\KEL"});
    // A live session is needed here, because the image has to be examined while the program is
    // still running.
    KelconfSession session(arguments, scratch.path().string());

    session.Type("k\nC:\\NEWDIR\ny\n");
    // Waiting for the menu to return ensures that the folder has been dealt with before the image
    // is examined; looking straight after typing would race with the program.
    ASSERT_TRUE(session.WaitFor("Directory doesn't exist, create (y/n)\ny\n" +
                                std::string(kMenuTranscript)));
    EXPECT_TRUE(HasEntry(image, "\\NEWDIR")) << "made at once, while the run goes on";
    // The file system must be consistent in the middle of the run too, not only after the program
    // has ended.
    EXPECT_EQ(FsckComplaints(image), "");
    session.Type("q\n");
    session.CloseInput();

    EXPECT_EQ(session.WaitForExit(), 0) << session.errors();
    EXPECT_FALSE(HasEntry(image, "\\NEWDIR"));
    // Leaving with q saves nothing, so the installation must still hold the bytes it was put in
    // with, even though the image was written to twice.
    EXPECT_EQ(TakeInstallation(image, "\\KEL"), DemoInstallationBytes());
    EXPECT_EQ(FsckComplaints(image), "");
}

// DOS itself reads what kelconf saved and moved: DOSBox mounts the image with IMGMOUNT and
// copies the installation out to a folder of the host. Its own settings stay in the
// scratch folder.
TEST(ImageDrive, DosBoxReadsTheInstallationSavedAndMovedInsideTheImage) {
    SKIP_WITHOUT_IMAGE_TOOLS();
    SKIP_WITHOUT_TOOLS("dosbox");
    const std::string typed = "k\nC:\\APPS\\KEL\ny\n" + std::string(kEdits) + "s\n";
    const FolderRun expected = RunOnFolderDrive(typed, "C:\\APPS\\KEL");
    ScratchFolder scratch;
    const TestImage image = MakeDemoImage(DemoImage::kFat16Mbr, scratch.path());
    PutInstallation(image, "\\KEL");
    PutFolder(image, "\\APPS");
    ASSERT_EQ(RunOnImages(ImageDriveArguments('C', image), scratch, typed).exit_status, 0);

    const auto out = scratch.path() / "out";
    std::filesystem::create_directory(out);
    const auto config = scratch.path() / "dosbox.conf";
    // D: is a plain host folder, which is how the files leave the image. The copy fetches the
    // moved installation, the bare listing of the old folder goes to OLD.TXT beside it, and the
    // final exit closes DOSBox so that the command can return. The -size values multiply to 512 *
    // 63 * 16 * 130 = 67,092,480 bytes.
    WriteWholeFile(config, BytesOf("[cpu]\ncycles=max\n[autoexec]\nmount d " + out.string() +
                                   "\nimgmount c " + image.path.string() +
                                   " -size 512,63,16,130 -t hdd -fs fat\n"
                                   "copy c:\\APPS\\KEL\\*.* d:\\\ndir /b c:\\KEL > "
                                   "d:\\OLD.TXT\nexit\n"));
    std::string output;
    // The dummy SDL drivers let DOSBox run without a display or sound device. If it hangs, timeout
    // ends it after 120 seconds with a non-zero status, so the assertion fails and prints the
    // collected output.
    ASSERT_EQ(
        RunCommand("cd " + ShellQuoted(scratch.path()) + " && HOME=" + ShellQuoted(scratch.path()) +
                       " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox "
                       "-conf " +
                       ShellQuoted(config) + " -noconsole",
                   &output),
        0)
        << output;
    EXPECT_EQ(ReadInstallation(out), expected.saved) << "as DOS reads them";
    const std::vector<std::uint8_t> old = ReadWholeFile(out / "OLD.TXT");
    // The listing holds bare file names, so a leftover KEL.COM or KEL.CFG would show up as "KEL.".
    EXPECT_EQ(std::string(old.begin(), old.end()).find("KEL."), std::string::npos)
        << "the old folder holds no file";
}

}  // namespace
