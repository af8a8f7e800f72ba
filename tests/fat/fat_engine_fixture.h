#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/fat/fat_volume.h"
#include "support/fat_tools.h"

// The installation kept in every image of these tests, as mcopy puts it there.
struct ImageFile {
    const char* path;
    std::vector<std::uint8_t> bytes;
};
std::vector<ImageFile> InstallationFiles();

enum class ImageKind { kFloppy, kFat16Mbr, kFat32Logical, kFixedVhd };
const char* ImageKindName(ImageKind kind);
// Made with the tools, the installation put in with mcopy.
TestImage MakeInstalledImage(ImageKind kind, const std::filesystem::path& folder);

// An image opened and its volume with it; failures are test failures.
struct OpenVolume {
    std::shared_ptr<FatImage> image;
    FatVolume volume;
    FatOpenResult opened;
};
OpenVolume OpenTestVolume(const TestImage& image);

// The new contents of the installation that the tests save.
FatFileSetChange SavedInstallation(const std::string& folder);
// Every file of the installation holds exactly these bytes, as the engine and mcopy read it.
void ExpectFilesHold(const TestImage& image, const std::string& folder,
                     const std::vector<ImageFile>& files);
