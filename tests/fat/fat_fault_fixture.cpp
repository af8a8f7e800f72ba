/*
 * Builds the image a fault test starts from, makes one change through an image opened with a
 * planned fault, and checks that nothing of the change is left. A caller prepares the scenario
 * image once, copies it for a run, gives the copy to RunScenario and, after a failure, to
 * ExpectScenarioUndone. The same scenario must go to all of them, because a move needs the folders
 * and the long-named file that are put in during preparation.
 */
#include "fat/fat_fault_fixture.h"

#include "platform/host/host_image_file.h"

const char* ScenarioName(Scenario scenario) {
    return scenario == Scenario::kInPlace ? "in place" : "a move inside the image";
}

TestImage MakeScenarioImage(Scenario scenario, ImageKind kind,
                            const std::filesystem::path& folder) {
    TestImage image = MakeInstalledImage(kind, folder);
    if (scenario == Scenario::kMove) {
        // The long name gets the short alias KELSET~1.CFG, and the move's removals reach the file
        // by that alias.
        PutFile(image, "\\KEL\\Kel Settings Backup.cfg", BytesOf("old settings"));
        PutFolder(image, "\\APPS");
        PutFolder(image, "\\APPS\\KEL");
    }
    return image;
}

TestImage CopyOfImage(const TestImage& image, const std::filesystem::path& path) {
    std::filesystem::remove(path);
    // A journal left at this path by an earlier run would otherwise meet the fresh copy when it is
    // opened.
    std::filesystem::remove(JournalOf({path}));
    RunCommand("cp --sparse=always " + ShellQuoted(image.path) + " " + ShellQuoted(path));
    // Partition and other details carry over from the source; just the path differs.
    TestImage copy = image;
    copy.path = path;
    return copy;
}

FatChangeResult RunScenario(const TestImage& image, Scenario scenario, FaultPlan plan,
                            std::vector<std::string>* steps) {
    OpenedImage opened = OpenWithFault(image.path, plan);
    EXPECT_FALSE(Failed(opened.result)) << opened.result.message;
    FatVolume volume;
    const FatOpenResult volume_opened = OpenFatVolume(volume, opened.image, image.partition);
    EXPECT_FALSE(Failed(volume_opened)) << volume_opened.message;
    FatFileSetChange change = SavedInstallation("\\KEL");
    if (scenario == Scenario::kMove) {
        change = SavedInstallation("\\APPS\\KEL");
        change.removals = {"\\KEL\\KEL.COM", "\\KEL\\MAIN.KEL", "\\KEL\\KEL.CFG",
                           "\\KEL\\KELSET~1.CFG"};
    }
    const FatChangeResult result = ChangeFatFiles(volume, change);
    // The steps are copied out here because the recording io goes away with the opened image on
    // return.
    if (steps != nullptr) {
        *steps = opened.io->steps();
    }
    return result;
}

void ExpectScenarioUndone(const TestImage& image, Scenario scenario) {
    EXPECT_FALSE(std::filesystem::exists(JournalOf(image)));
    ExpectFilesHold(image, "\\KEL", InstallationFiles());
    if (scenario == Scenario::kMove) {
        EXPECT_EQ(TakeFile(image, "\\KEL\\Kel Settings Backup.cfg"), BytesOf("old settings"));
        OpenVolume open = OpenTestVolume(image);
        EXPECT_TRUE(ListFatFolder(open.volume, "\\APPS\\KEL").entries.empty());
    }
    EXPECT_EQ(FsckComplaints(image), "");
}

std::filesystem::path JournalOf(const TestImage& image) {
    return HostJournalPathOf(image.path);
}
