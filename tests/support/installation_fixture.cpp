#include "support/installation_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

void WriteInstallation(const TempDrive& drive, std::string_view directory,
                       const DemoOptions& options) {
    WriteDemoInstallation(drive.Host(directory), options);
}

FolderBytes ReadFolderBytes(const TempDrive& drive, std::string_view directory) {
    FolderBytes files;
    for (const auto& entry : std::filesystem::directory_iterator(drive.Host(directory))) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>()};
        }
    }
    return files;
}

std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::string text;
    for (std::size_t i = offset; i < bytes.size() && bytes[i] != 0; ++i) {
        text += static_cast<char>(bytes[i]);
    }
    return text;
}
