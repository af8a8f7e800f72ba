#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The independent tools that check the FAT engine: mkfs.fat and fsck.fat (dosfstools),
// mcopy, mmd, mdir and mattrib (mtools), sfdisk and qemu-img. They run on a POSIX host only.

// A fresh folder, removed with everything in it when the test ends.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const {
        return path_;
    }

  private:
    std::filesystem::path path_;
};

// The first of the tools that this host lacks, or empty when it has them all.
std::string MissingTool(std::initializer_list<std::string_view> tools);

#define SKIP_WITHOUT_TOOLS(...)                                                        \
    do {                                                                               \
        const std::string missing_tool = MissingTool({__VA_ARGS__});                   \
        if (!missing_tool.empty()) {                                                   \
            GTEST_SKIP() << missing_tool                                               \
                         << " is missing on this host (tools/install_dependencies.sh " \
                            "installs it)";                                            \
        }                                                                              \
    } while (false)

// Runs a shell command; its exit status, and what it wrote to standard output and error.
int RunCommand(const std::string& command, std::string* output = nullptr);
std::string ShellQuoted(const std::filesystem::path& path);

// A FAT volume inside an image file, where the tools find it.
struct TestImage {
    std::filesystem::path path;
    std::uint64_t offset = 0;  // of the volume
    std::uint64_t bytes = 0;   // of the volume
    int partition = -1;        // as the engine numbers it; -1: none
    const char* file_system = "FAT12";
};

TestImage MakeFloppyImage(const std::filesystem::path& folder);    // FAT12, 1.44 MiB
TestImage MakeFat16MbrImage(const std::filesystem::path& folder);  // 64 MiB, MBR, partition 0
// A Linux partition, then an extended one holding a small FAT12 and a FAT32 logical partition.
TestImage MakeFat32LogicalImage(const std::filesystem::path& folder);
// A floppy image as a fixed VHD: qemu-img where it can be had, else the footer written here.
TestImage MakeFixedVhdImage(const std::filesystem::path& folder);
// A sparse FAT32 image of 2 GiB with 4 KiB clusters.
TestImage MakeLargeFat32Image(const std::filesystem::path& folder);

// mtools, given the volume's offset. Paths are DOS paths within the volume ("\KEL\KEL.COM").
void PutFile(const TestImage& image, std::string_view dos_path,
             const std::vector<std::uint8_t>& bytes);
void PutFolder(const TestImage& image, std::string_view dos_path);
std::vector<std::uint8_t> TakeFile(const TestImage& image, std::string_view dos_path);
bool HasEntry(const TestImage& image, std::string_view dos_path);
// The listing of one folder, long names included, as mdir shows it.
std::string ListWithTools(const TestImage& image, std::string_view dos_folder);
void SetAttributeWithTools(const TestImage& image, std::string_view dos_path,
                           std::string_view change);

// fsck.fat -n on the volume, cut out of the image: empty when it is clean, else its report.
std::string FsckComplaints(const TestImage& image);

std::vector<std::uint8_t> BytesOf(std::string_view text);
// Bytes that differ from one position to the next, enough for several clusters.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint8_t seed);
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
