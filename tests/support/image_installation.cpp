/*
 * Moves the demo installation into and out of FAT images, and builds the arguments that point the
 * program at such an image. The installation travels as an array of three byte vectors in the
 * order of kInstallationNames, so what is taken from an image can be compared directly with what a
 * folder holds. Putting it in also fills \TOOLS.
 */
#include "support/image_installation.h"

#include "demo_installation.h"
#include "support/run_kelconf.h"

namespace {

std::vector<std::uint8_t> BytesOfText(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

const char* DemoImageName(DemoImage kind) {
    switch (kind) {
        case DemoImage::kFloppy:
            return "FAT12 floppy";
        case DemoImage::kFat16Mbr:
            return "FAT16 with an MBR";
        case DemoImage::kFat32Logical:
            return "FAT32 in a logical partition";
        case DemoImage::kFixedVhd:
            return "fixed VHD";
    }
    return "";
}

TestImage MakeDemoImage(DemoImage kind, const std::filesystem::path& folder) {
    switch (kind) {
        case DemoImage::kFloppy:
            return MakeFloppyImage(folder);
        case DemoImage::kFat16Mbr:
            return MakeFat16MbrImage(folder);
        case DemoImage::kFat32Logical:
            return MakeFat32LogicalImage(folder);
        case DemoImage::kFixedVhd:
            return MakeFixedVhdImage(folder);
    }
    return {};
}

InstallationBytes DemoInstallationBytes() {
    const DemoOptions options;
    return {MakeDemoLauncher(options), MakeDemoMainImage(options),
            BytesOfText(MakeDemoCommandFile(options))};
}

void PutInstallation(const TestImage& image, std::string_view folder,
                     const std::array<const char*, 3>& names) {
    PutFolder(image, folder);
    const InstallationBytes bytes = DemoInstallationBytes();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names and contents pair up by index, so names must keep the order of the byte arrays;
        // "\KEL" and "KEL.COM" give "\KEL\KEL.COM".
        PutFile(image, std::string(folder) + "\\" + names[i], bytes[i]);
    }
    // The tools are written to a host folder first, then copied in one by one; the folder goes
    // when this function returns.
    ScratchFolder tools;
    WriteDemoTools(tools.path());
    PutFolder(image, "\\TOOLS");
    for (const auto& entry : std::filesystem::directory_iterator(tools.path())) {
        PutFile(image, "\\TOOLS\\" + entry.path().filename().string(), ReadWholeFile(entry.path()));
    }
}

InstallationBytes TakeInstallation(const TestImage& image, std::string_view folder) {
    InstallationBytes bytes;
    for (std::size_t i = 0; i < kInstallationNames.size(); ++i) {
        bytes[i] = TakeFile(image, std::string(folder) + "\\" + kInstallationNames[i]);
    }
    return bytes;
}

InstallationBytes ReadInstallation(const std::filesystem::path& folder) {
    InstallationBytes bytes;
    for (std::size_t i = 0; i < kInstallationNames.size(); ++i) {
        bytes[i] = ReadWholeFile(folder / kInstallationNames[i]);
    }
    return bytes;
}

std::filesystem::path JournalOf(const TestImage& image) {
    // += appends text without a path separator, so disk.img gives .disk.img.kelconf-journal in the
    // image's own folder.
    std::filesystem::path name = ".";
    name += image.path.filename();
    name += ".kelconf-journal";
    return image.path.parent_path() / name;
}

std::vector<std::string> ImageDriveArguments(char letter, const TestImage& image) {
    // The braces make a string of two characters, "C="; parentheses would read the letter as a
    // repeat count. Partition 5 adds "--partition" and "C=5", while -1 and 0 add nothing.
    std::vector<std::string> arguments = {"--drive",
                                          std::string{letter, '='} + ProgramHostPath(image.path)};
    if (image.partition >= 4) {  // a logical partition is never the first FAT one here
        arguments.insert(arguments.end(), {"--partition", std::string{letter, '='} +
                                                              std::to_string(image.partition)});
    }
    return arguments;
}
