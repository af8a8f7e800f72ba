/*
 * Builds FAT disk images for tests and reads or changes them with command-line tools: mkfs.fat,
 * sfdisk, mtools and fsck.fat. The Make functions return a TestImage holding the path, the byte
 * offset and size of the volume, and its partition; the later calls turn that into mtools
 * arguments. Commands pass through RunCommand, and Run throws with the tool's output when one
 * fails. On Windows no command runs, so a test should ask MissingTool first.
 */
#include "support/fat_tools.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// The random number separates test processes running at once, the counter the folders within one
// process. create_directory returns false for a folder that already exists, and the loop then
// tries the next number.
std::filesystem::path MakeUniqueFolder() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        static const unsigned run = std::random_device{}();
        auto folder =
            base / ("kelconf-fat-" + std::to_string(run) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}

void Run(const std::string& command) {
    std::string output;
    if (RunCommand(command, &output) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + output);
    }
}

// mtools addresses a volume inside an image as FILE@@OFFSET; its geometry checks are off.
std::string MtoolsImage(const TestImage&) {
    // An environment setting for the one command that follows; the space at the end separates the
    // two.
    return "MTOOLS_SKIP_CHECK=1 ";
}

std::string ImageArgument(const TestImage& image) {
    return ShellQuoted(image.path.string() + "@@" + std::to_string(image.offset));
}

// The "::" names the image given with -i, and mtools wants forward slashes: KEL\MAIN.KEL becomes
// '::KEL/MAIN.KEL'.
std::string MtoolsPath(std::string_view dos_path) {
    std::string path = "::";
    for (const char c : dos_path) {
        path += c == '\\' ? '/' : c;
    }
    return ShellQuoted(path);
}

// mkfs.fat wants the offset in 512-byte sectors but the size in 1024-byte blocks, so the byte
// values are divided differently: an offset of 1048576 is passed as 2048. Both need to be whole
// multiples, as a remainder would be lost.
TestImage FormattedImage(const std::filesystem::path& path, std::uint64_t offset,
                         std::uint64_t bytes, int partition, const char* file_system,
                         const std::string& options) {
    Run("mkfs.fat " + options + " --offset " + std::to_string(offset / 512) + " " +
        ShellQuoted(path) + " " + std::to_string(bytes / 1024) + " >/dev/null");
    return {path, offset, bytes, partition, file_system};
}

}  // namespace

ScratchFolder::ScratchFolder() : path_(MakeUniqueFolder()) {}

// Gives entries their write permission back before removing them, since read-only ones can stop
// the removal. Errors go into a code that is ignored, for a leftover folder should not fail a
// test.
ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

// Returns the first tool that is not found, or an empty string when all are there. On Windows the
// first one asked for is reported without looking.
std::string MissingTool(std::initializer_list<std::string_view> tools) {
#ifdef _WIN32
    return tools.size() == 0 ? "" : std::string(*tools.begin()) + " (a POSIX host's tool)";
#else
    for (const std::string_view tool : tools) {
        const std::string name(tool);
        if (RunCommand("PATH=\"$PATH:/usr/sbin:/sbin\" command -v " + name + " >/dev/null") != 0) {
            return name;
        }
    }
    return "";
#endif
}

#ifdef _WIN32
// The failure value makes Run throw and HasEntry answer false.
int RunCommand(const std::string&, std::string*) {
    return -1;
}
#else
int RunCommand(const std::string& command, std::string* output) {
    // Tools such as mkfs.fat and sfdisk are often kept in the sbin folders, which an ordinary
    // user's PATH may lack.
    const std::string full = "PATH=\"$PATH:/usr/sbin:/sbin\"; export PATH; " + command;
    // The parentheses make the redirection cover the whole command, so errors from every part of a
    // pipeline reach the output.
    FILE* pipe = ::popen(("(" + full + ") 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    std::size_t count = 0;
    // Read to the end even when the caller wants no output; otherwise a talkative command could
    // block on a full pipe.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output != nullptr) {
            output->append(buffer, count);
        }
    }
    const int status = ::pclose(pipe);
    // A command killed by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Inside single quotes the shell expands nothing, but a quote cannot be escaped there. It is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TestImage MakeFloppyImage(const std::filesystem::path& folder) {
    const auto path = folder / "floppy.img";
    Run("mkfs.fat -C -F 12 " + ShellQuoted(path) + " 1440 >/dev/null");
    // The volume fills the file from offset 0, and -1 stands for no partition.
    return {path, 0, 1440 * 1024, -1, "FAT12"};
}

TestImage MakeFat16MbrImage(const std::filesystem::path& folder) {
    const auto path = folder / "hd16.img";
    Run("truncate -s 64M " + ShellQuoted(path));
    Run("printf 'label: dos\\nstart=2048, type=6\\n' | sfdisk -q " + ShellQuoted(path));
    // The partition runs from sector 2048 to the end of the disk: 64 MiB less 1 MiB leaves
    // 66060288 bytes.
    const std::uint64_t bytes = (64ull * 1024 * 1024) - 2048 * 512;
    return FormattedImage(path, 2048 * 512, bytes, 0, "FAT16", "-F 16");
}

TestImage MakeFat32LogicalImage(const std::filesystem::path& folder) {
    const auto path = folder / "hd32.img";
    Run("truncate -s 64M " + ShellQuoted(path));
    // A primary partition, then an extended one holding two logical volumes. Partitions count from
    // 0 with four primary places first, so the logical ones are 4 and 5. The sector numbers here
    // must agree with the offsets used for formatting below.
    Run("printf 'label: dos\\nstart=2048, size=4096, type=83\\nstart=8192, type=5\\n"
        "start=10240, size=8192, type=6\\nstart=20480, type=c\\n' | sfdisk -q " +
        ShellQuoted(path));
    FormattedImage(path, 10240ull * 512, 8192ull * 512, 4, "FAT12", "-F 12");
    const std::uint64_t start = 20480ull * 512;
    const std::uint64_t bytes = 64ull * 1024 * 1024 - start;
    // One sector per cluster is needed for the count: 54 MiB hold about 110000 such clusters,
    // while two sectors each would give some 55000, under the 65525 that FAT32 requires.
    return FormattedImage(path, start, bytes, 5, "FAT32", "-F 32 -s 1");
}

// A fixed VHD is the raw disk followed by a 512-byte footer, so the floppy's offset and size stay
// right and only the path changes.
TestImage MakeFixedVhdImage(const std::filesystem::path& folder) {
    TestImage raw = MakeFloppyImage(folder);
    const auto path = folder / "floppy.vhd";
    if (MissingTool({"qemu-img"}).empty()) {
        // force_size keeps the exact size, which qemu-img would otherwise round to a disk
        // geometry.
        Run("qemu-img convert -O vpc -o subformat=fixed,force_size=on " + ShellQuoted(raw.path) +
            " " + ShellQuoted(path));
    } else {
        std::vector<std::uint8_t> bytes = ReadWholeFile(raw.path);
        // The footer built by hand carries two fields: the eight-letter cookie, copied without its
        // closing null, and the disk type, a big-endian number whose last byte is at offset 63.
        std::vector<std::uint8_t> footer(512, 0);
        const char cookie[] = "conectix";
        std::copy(cookie, cookie + 8, footer.begin());
        footer[63] = 2;  // a fixed disk
        bytes.insert(bytes.end(), footer.begin(), footer.end());
        WriteWholeFile(path, bytes);
    }
    raw.path = path;
    return raw;
}

TestImage MakeLargeFat32Image(const std::filesystem::path& folder) {
    const auto path = folder / "large32.img";
    Run("truncate -s 2G " + ShellQuoted(path));
    // The ull suffix matters: 2048 * 1024 * 1024 is one more than a 32-bit int can hold.
    return FormattedImage(path, 0, 2048ull * 1024 * 1024, -1, "FAT32", "-F 32 -s 8");
}

void PutFile(const TestImage& image, std::string_view dos_path,
             const std::vector<std::uint8_t>& bytes) {
    // The bytes go through a file beside the image, so that folder must be writable. The -o option
    // overwrites an existing entry without asking.
    const auto source = image.path.parent_path() / "put.tmp";
    WriteWholeFile(source, bytes);
    Run(MtoolsImage(image) + "mcopy -o -i " + ImageArgument(image) + " " + ShellQuoted(source) +
        " " + MtoolsPath(dos_path));
    std::filesystem::remove(source);
}

void PutFolder(const TestImage& image, std::string_view dos_path) {
    Run(MtoolsImage(image) + "mmd -i " + ImageArgument(image) + " " + MtoolsPath(dos_path));
}

std::vector<std::uint8_t> TakeFile(const TestImage& image, std::string_view dos_path) {
    const auto target = image.path.parent_path() / "take.tmp";
    // Clears a leftover from an earlier call, so that old bytes cannot pass for the file just
    // copied. A file missing from the image makes Run throw.
    std::filesystem::remove(target);
    Run(MtoolsImage(image) + "mcopy -n -i " + ImageArgument(image) + " " + MtoolsPath(dos_path) +
        " " + ShellQuoted(target));
    std::vector<std::uint8_t> bytes = ReadWholeFile(target);
    std::filesystem::remove(target);
    return bytes;
}

// Any failure of mdir counts as "no entry", an unreadable image included.
bool HasEntry(const TestImage& image, std::string_view dos_path) {
    return RunCommand(MtoolsImage(image) + "mdir -b -i " + ImageArgument(image) + " " +
                      MtoolsPath(dos_path) + " >/dev/null") == 0;
}

std::string ListWithTools(const TestImage& image, std::string_view dos_folder) {
    std::string output;
    // The exit status is ignored; after a failure the text holds the tool's error message instead
    // of a listing.
    RunCommand(
        MtoolsImage(image) + "mdir -i " + ImageArgument(image) + " " + MtoolsPath(dos_folder),
        &output);
    return output;
}

void SetAttributeWithTools(const TestImage& image, std::string_view dos_path,
                           std::string_view change) {
    Run(MtoolsImage(image) + "mattrib -i " + ImageArgument(image) + " " + std::string(change) +
        " " + MtoolsPath(dos_path));
}

std::string FsckComplaints(const TestImage& image) {
    const auto cut = image.path.parent_path() / "volume.cut";
    // fsck.fat expects a volume at the start of its file, so the volume is first cut out by
    // sectors. The -n option makes it report without repairing, and exit status 0 gives an empty
    // string.
    Run("dd if=" + ShellQuoted(image.path) + " of=" + ShellQuoted(cut) +
        " bs=512 skip=" + std::to_string(image.offset / 512) +
        " count=" + std::to_string(image.bytes / 512) + " conv=sparse status=none");
    std::string output;
    const int status = RunCommand("fsck.fat -n " + ShellQuoted(cut), &output);
    std::filesystem::remove(cut);
    return status == 0 ? "" : output;
}

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, bytes 0,
        // 256 and 512 are 0, 1 and 2, so swapped or repeated sectors show up.
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed + i / 251) & 0xFF);
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
