// DOS itself reads what the engine wrote: DOSBox mounts the image with IMGMOUNT and copies
// the moved installation out to a folder of the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "support/fat_tools.h"

namespace {

// Runs DOSBox without a window or sound on the autoexec lines; its own settings stay in
// the scratch folder.
void RunDosBox(const std::filesystem::path& folder, const std::string& autoexec) {
    const auto config = folder / "dosbox.conf";
    // The exit added at the end makes DOSBox quit by itself. The lines passed in must therefore
    // end with a line break, or exit would join the last command.
    WriteWholeFile(config, BytesOf("[cpu]\ncycles=max\n[autoexec]\n" + autoexec + "exit\n"));
    std::string output;
    // The dummy SDL drivers let it run on a host without screen or sound. If DOSBox hangs, timeout
    // ends it after 120 seconds with a status other than 0, which fails the check below.
    const int status =
        RunCommand("cd " + ShellQuoted(folder) + " && HOME=" + ShellQuoted(folder) +
                       " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf " +
                       ShellQuoted(config) + " -noconsole",
                   &output);
    ASSERT_EQ(status, 0) << output;
}

TEST(FatImageUnderDos, DosBoxReadsTheInstallationSavedAndMovedInsideTheImage) {
    SKIP_WITHOUT_TOOLS("mkfs.fat", "mcopy", "sfdisk", "dosbox");
    // The hard disk is mounted with its geometry spelled out: 512-byte sectors, 63 to a track, 16
    // heads and 130 cylinders, 67,092,480 bytes in all.
    const struct {
        ImageKind kind;
        const char* mount;  // the IMGMOUNT options of the image
        char drive;
    } cases[] = {
        {ImageKind::kFloppy, "-t floppy", 'A'},
        {ImageKind::kFat16Mbr, "-size 512,63,16,130 -t hdd -fs fat", 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ImageKindName(c.kind));
        ScratchFolder scratch;
        const TestImage image = MakeInstalledImage(c.kind, scratch.path());
        FatFileSetChange move = SavedInstallation("\\APPS\\KEL");
        // New files and removals go into one change, so the move is carried out or undone as a
        // whole.
        move.removals = {"\\KEL\\KEL.COM", "\\KEL\\MAIN.KEL", "\\KEL\\KEL.CFG"};
        {
            OpenVolume open = OpenTestVolume(image);
            // Folders are made one level at a time, the parent first.
            ASSERT_FALSE(Failed(MakeFatFolder(open.volume, "\\APPS", {})));
            ASSERT_FALSE(Failed(MakeFatFolder(open.volume, "\\APPS\\KEL", {})));
            ASSERT_FALSE(Failed(ChangeFatFiles(open.volume, move).result));
        }
        const auto out = scratch.path() / "out";
        std::filesystem::create_directory(out);
        const std::string drive(1, c.drive);
        // D: is the host folder out. DOS copies the new folder there and then writes a bare
        // listing of the old one to OLD.TXT, so both results can be read after DOSBox has ended.
        RunDosBox(scratch.path(), "mount d " + out.string() + "\nimgmount " + drive + " " +
                                      image.path.string() + " " + c.mount + "\ncopy " + drive +
                                      ":\\APPS\\KEL\\*.* d:\\\ndir /b " + drive +
                                      ":\\KEL > d:\\OLD.TXT\n");
        for (const FatFileWrite& write : move.writes) {
            // Cuts the path behind its last backslash: \APPS\KEL\MAIN.KEL becomes MAIN.KEL, the
            // name of the copy in out.
            const std::string name = write.path.substr(write.path.rfind('\\') + 1);
            EXPECT_EQ(ReadWholeFile(out / name), write.bytes) << name << " as DOS reads it";
        }
        // Shows that DOS got as far as the last command, before the listing is read.
        ASSERT_TRUE(std::filesystem::exists(out / "OLD.TXT"));
        const std::vector<std::uint8_t> old = ReadWholeFile(out / "OLD.TXT");
        EXPECT_EQ(std::string(old.begin(), old.end()).find("KEL."), std::string::npos)
            << "the old folder holds no file";
    }
}

}  // namespace
