/*
 * Supplies the installation that the FAT engine tests start from, the changed one they save over
 * it, and the steps to build, open and check images. Tests usually make an installed image, open
 * it, apply SavedInstallation and compare the files afterwards. An OpenVolume keeps its image open
 * for as long as it lives, so it has to be dropped before something else uses the file.
 */
#include "fat/fat_engine_fixture.h"

// The order matters: a test picks KEL.CFG by its index, 2.
std::vector<ImageFile> InstallationFiles() {
    return {{"\\KEL\\KEL.COM", PatternBytes(5000, 1)},
            {"\\KEL\\MAIN.KEL", PatternBytes(1800, 2)},
            {"\\KEL\\KEL.CFG", BytesOf("ARJ\r\nZIP\r\n")}};
}

const char* ImageKindName(ImageKind kind) {
    switch (kind) {
        case ImageKind::kFloppy:
            return "floppy";
        case ImageKind::kFat16Mbr:
            return "FAT16 with an MBR";
        case ImageKind::kFat32Logical:
            return "FAT32 in a logical partition";
        // Any kind not listed above is named, and in MakeInstalledImage also built, as a fixed
        // VHD. A new kind needs its own case in both switches.
        default:
            return "fixed VHD";
    }
}

TestImage MakeInstalledImage(ImageKind kind, const std::filesystem::path& folder) {
    TestImage image;
    switch (kind) {
        case ImageKind::kFloppy:
            image = MakeFloppyImage(folder);
            break;
        case ImageKind::kFat16Mbr:
            image = MakeFat16MbrImage(folder);
            break;
        case ImageKind::kFat32Logical:
            image = MakeFat32LogicalImage(folder);
            break;
        default:
            image = MakeFixedVhdImage(folder);
    }
    PutFolder(image, "\\KEL");
    for (const ImageFile& file : InstallationFiles()) {
        PutFile(image, file.path, file.bytes);
    }
    return image;
}

// The checks do not stop the test: after a failed open the result still comes back, without a
// usable volume. Callers that go on to use the image have to allow for that.
OpenVolume OpenTestVolume(const TestImage& image) {
    OpenVolume open;
    open.opened = OpenFatImage(open.image, image.path);
    EXPECT_FALSE(Failed(open.opened)) << open.opened.message;
    if (!Failed(open.opened)) {
        const FatOpenResult volume = OpenFatVolume(open.volume, open.image, image.partition);
        EXPECT_FALSE(Failed(volume)) << volume.message;
    }
    return open;
}

FatFileSetChange SavedInstallation(const std::string& folder) {
    FatFileSetChange change;
    // Against InstallationFiles, one file grows from 5000 to 7000 bytes and one shrinks from 1800
    // to 600. With 512-byte clusters that is 10 to 14 and 4 to 2, so a save must both take and
    // free clusters.
    change.writes = {{folder + "\\KEL.COM", PatternBytes(7000, 9), false},
                     {folder + "\\MAIN.KEL", PatternBytes(600, 8), false},
                     {folder + "\\KEL.CFG", BytesOf("ARJ\r\nZIP\r\nLZH\r\n"), false}};
    // Packed as FAT stores them: years since 1980, month and day in the first word, hours and
    // minutes in the second.
    change.when = {static_cast<std::uint16_t>((45 << 9) | (6 << 5) | 15),
                   static_cast<std::uint16_t>((12 << 11) | (30 << 5))};
    return change;
}

void ExpectFilesHold(const TestImage& image, const std::string& folder,
                     const std::vector<ImageFile>& files) {
    OpenVolume open = OpenTestVolume(image);
    for (const ImageFile& file : files) {
        // Keeps the backslash, so \KEL\KEL.COM checked in \APPS\KEL becomes \APPS\KEL\KEL.COM.
        const std::string name = std::string(file.path).substr(std::string(file.path).rfind('\\'));
        SCOPED_TRACE(folder + name);
        const FatFileRead read = ReadFatFile(open.volume, folder + name, 1 << 20);
        EXPECT_FALSE(Failed(read.result)) << read.result.reason;
        EXPECT_EQ(read.bytes, file.bytes);
    }
    // Lets go of the image before an outside tool reads it. That second reading catches an error
    // the engine would make alike in writing and reading.
    open = {};
    for (const ImageFile& file : files) {
        const std::string name = std::string(file.path).substr(std::string(file.path).rfind('\\'));
        EXPECT_EQ(TakeFile(image, folder + name), file.bytes)
            << folder + name << " as mcopy reads it";
    }
}
