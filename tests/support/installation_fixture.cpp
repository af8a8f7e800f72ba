/*
 * Moves data between the tests' DOS paths and the host folders behind them: it writes a demo
 * installation, reads a folder or whole drives back as bytes, and prints or extracts what was
 * read. Both readers return ordered maps of names to contents, so two snapshots taken around a run
 * can be compared with ==.
 */
#include "support/installation_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>

void WriteInstallation(const TempDrive& drive, std::string_view directory,
                       const DemoOptions& options) {
    WriteDemoInstallation(drive.Host(directory), options);
}

FolderBytes ReadFolderBytes(const TempDrive& drive, std::string_view directory) {
    FolderBytes files;
    for (const auto& entry : std::filesystem::directory_iterator(drive.Host(directory))) {
        // One level only: a subfolder is skipped and its files are not visited.
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>()};
        }
    }
    return files;
}

void PrintTo(const HostEntry& entry, std::ostream* out) {
    if (entry.folder) {
        *out << "folder";
        return;
    }
    // The 32-bit product wraps, as the hash requires. An empty file keeps this starting value and
    // shows as 811c9dc5.
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const std::uint8_t byte : entry.bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    *out << "file of " << entry.bytes.size() << " bytes, hash " << std::hex << hash << std::dec;
}

HostTree ReadHostTree(const TempDrive& drive, std::string_view letters) {
    HostTree tree;
    for (const char letter : letters) {
        const std::filesystem::path root = drive.Root(letter);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string name = entry.path().lexically_relative(root).string();
            // The key doubles as the path given to ReadFile below, so it must have the DOS form:
            // NEW/KEL.COM under letter D becomes D:\NEW\KEL.COM.
            std::replace(name.begin(), name.end(), '/', '\\');
            name = std::string(1, letter) + ":\\" + name;
            HostEntry& host_entry = tree[name];
            host_entry.folder = entry.is_directory();
            if (!host_entry.folder) {
                host_entry.bytes = drive.ReadFile(name);
            }
        }
    }
    return tree;
}

std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::string text;
    // An offset at or past the end gives an empty text, and bytes without a NUL are taken to their
    // end.
    for (std::size_t i = offset; i < bytes.size() && bytes[i] != 0; ++i) {
        text += static_cast<char>(bytes[i]);
    }
    return text;
}
