// Writes the seed corpus of the fuzz targets, a few small files each, into
// FOLDER/<target>/. The committed corpus in tests/fuzz/corpus was made by it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_installation.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode writes CR, LF and 0x1A as they stand on every host, which the command file seeds
// depend on. Missing parent folders are made and a file of the same name is replaced. Files under
// other names stay, so a renamed seed leaves its old file behind.
void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The length comes from the string and not from a NUL, so a seed that begins with a zero byte is
// written whole.
void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               const std::string& text) {
    WriteSeed(folder, name, Bytes(text.begin(), text.end()));
}

// Overwrites bytes in place and does not make the buffer longer. Text that would run past the end
// throws out_of_range from at(), which main reports before it returns 1.
void PutText(Bytes& bytes, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes.at(at + i) = static_cast<std::uint8_t>(text[i]);
    }
}

// The data directory is the one option set here; the rest keep their DemoOptions defaults, so the
// seeds built from this differ in their path alone.
Bytes LauncherFor(const std::string& data_directory) {
    DemoOptions options;
    options.data_directory = data_directory;
    return MakeDemoLauncher(options);
}

void WriteLauncherSeeds(const std::filesystem::path& folder) {
    WriteSeed(folder, "demo.com", LauncherFor("C:\\KEL\\"));
    WriteSeed(folder, "small_letters.com", LauncherFor("c:\\kel\\"));
    WriteSeed(folder, "dotted.com", LauncherFor("C:\\WORK\\..\\KEL\\"));
    WriteSeed(folder, "elsewhere.com", LauncherFor("C:\\NONE\\"));
    WriteSeed(folder, "other_drive.com", LauncherFor("D:\\KEL\\"));
    Bytes short_launcher = LauncherFor("C:\\KEL\\");
    // Offsets 0 to 143 remain, so the display-options byte at 144 is the first one cut off.
    short_launcher.resize(144);
    WriteSeed(folder, "short.com", short_launcher);
    Bytes no_colon = LauncherFor("C:\\KEL\\");
    // The slot begins with the drive letter, so the next byte is the colon of "C:".
    no_colon.at(kDemoPathSlotPosition + 1) = ';';
    WriteSeed(folder, "no_colon.com", no_colon);
    // A slot after the display-options byte, in a launcher of 400 bytes.
    Bytes late_slot(400, 0x90);
    PutText(late_slot, 0, std::string("\xE9\x9D\x01"));
    // The NUL is added apart because a string built from a literal ends at its first NUL. The 15
    // characters and the NUL fill offsets 300 to 315.
    PutText(late_slot, 300, std::string("C:\\KEL\\MAIN.KEL") + '\0');
    late_slot.at(144) = 0x25;
    WriteSeed(folder, "late_slot.com", late_slot);
}

// The settings block at 60 has to lie past the colour and extension tables, since the main image
// fuzzer requires that of an image that loads.
DemoOptions SmallMainImage() {
    DemoOptions options;
    options.main_image_length = 400;
    options.settings_block = 60;
    return options;
}

void WriteMainImageSeeds(const std::filesystem::path& folder) {
    WriteSeed(folder, "small.kel", MakeDemoMainImage(SmallMainImage()));
    DemoOptions ten = SmallMainImage();
    ten.extensions = {"ZIP", "ARJ", "LZH", "ARC", "ZOO", "PAK", "RAR", "TAR", "GZ", "Z"};
    WriteSeed(folder, "ten_extensions.kel", MakeDemoMainImage(ten));
    Bytes eleven = MakeDemoMainImage(ten);
    // Byte 11 holds the last index. Ten extensions have the indexes 0 to 9, so 10 is the first
    // value out of range; the rest equals the seed before.
    eleven.at(11) = 10;
    WriteSeed(folder, "last_index_ten.kel", eleven);
    DemoOptions long_editor = SmallMainImage();
    // Three characters and 76 make 79, the longest text that still leaves room for the NUL in the
    // slot.
    long_editor.editor = "C:\\" + std::string(76, 'E');
    WriteSeed(folder, "long_editor.kel", MakeDemoMainImage(long_editor));
    // The marker fills offsets 100 to 105. A block is placed by going back kConfigMarkerOffset
    // from the marker, so the marker's position alone decides where the block would start.
    Bytes low_marker(300, 0x11);
    PutText(low_marker, 100, "config");
    WriteSeed(folder, "low_marker.kel", low_marker);
    WriteSeed(folder, "no_marker.kel", Bytes(300, 0x11));
}

// The first byte gives the last index: its value modulo 11, less one.
std::string CommandFileSeed(int last_index, const std::string& text) {
    // The byte is one more than the index: 1 is written as 2 and read back as 2 % 11 - 1 = 1, and
    // -1 becomes a zero byte.
    return std::string(1, static_cast<char>(last_index + 1)) + text;
}

void WriteCommandFileSeeds(const std::filesystem::path& folder) {
    const std::string demo = MakeDemoCommandFile(DemoOptions{});
    WriteSeed(folder, "demo.cfg", CommandFileSeed(1, demo));
    std::string host_line_ends = demo;
    // Without the CRs each line ends in a bare LF.
    std::erase(host_line_ends, '\r');
    WriteSeed(folder, "host_line_ends.cfg", CommandFileSeed(1, host_line_ends));
    // The demo text has six lines, enough for two entries, while last index 2 asks for nine. The
    // lines for the third entry are found only after the 0x1A, the DOS end-of-text mark.
    WriteSeed(folder, "end_of_text.cfg", CommandFileSeed(2, demo + "\x1A" + demo));
    // The first line is longer than the 127 characters an entry keeps, the second is empty and the
    // third is missing.
    WriteSeed(folder, "long_line.cfg", CommandFileSeed(0, std::string(200, 'x') + "\r\n\r\n"));
    WriteSeed(folder, "no_table.cfg", CommandFileSeed(-1, demo));
}

// The names count from seed_1 in the order of the list. Putting a text in the middle renames those
// after it, and a shorter list leaves the old files with higher numbers in the folder.
void WriteTextSeeds(const std::filesystem::path& folder, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        WriteSeed(folder, "seed_" + std::to_string(i + 1), texts[i]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 64;
    }
    // Failures of the file system and out-of-range offsets arrive here as exceptions. Seeds
    // written before the failure stay on the disk.
    try {
        const std::filesystem::path corpus = argv[1];
        WriteLauncherSeeds(corpus / "launcher_image");
        WriteMainImageSeeds(corpus / "main_image");
        WriteCommandFileSeeds(corpus / "command_file");
        // 2147483648 is one more than the largest signed 32-bit number, and $FFFFFFFF sets all 32
        // bits.
        WriteTextSeeds(corpus / "colour_number",
                       {"12", " +12", "-$10", "$FFFFFFFF", "2147483648", "  \n\n", "1e3\n-1\n"});
        // "toolong" has more than three characters, so the question reads on and takes ARJ from
        // the next line.
        WriteTextSeeds(corpus / "read_extension",
                       {"zip\n", "toolong\nARJ\n", "\n", "\xC3\xBC{z\n", "ab\b\bcd\x1B\n"});
        // The last text already holds placeholder codes as single bytes, where the others spell
        // the placeholders as words.
        WriteTextSeeds(corpus / "command_templates",
                       {"C:\\TOOLS\\UNPACK.EXE x filename topath", "pack a FileName file -r",
                        "pack a filename filename", "pack -profile filename",
                        "C:\\TOOLS\\PACK.EXE a \x9D \x9F \x9D"});
        // Neighbouring literals join into one text and a comma starts the next seed, so these
        // lines make four files. A comma lost or added here changes the number of seeds without an
        // error.
        WriteTextSeeds(
            corpus / "emulator_config",
            {"[sdl]\nmount x /\n[autoexec]\nmount c ~/dos\nMOUNT D \"/media/my cd\" -t cdrom\n"
             "c:\ncd \\kel\n",
             "[AutoExec]\r\n@mount -t overlay c ~/o\r\nimgmount d x.iso\r\nmount c drives/c -ro\r\n"
             "SET PATH=%PATH%;C:\\KEL\r\npath %nothing%;%%\r\ncd kel\\..\\..\\work\r\n",
             "[autoexec]\nZ:\\MOUNT.COM e ~ann/g\nmount -u e\nmount e missing\nif x goto y\n:y\n"
             "call z.bat\nd:\nchdir \"\\a b\"\npath ;\n",
             "[dosbox]\nautomount = false\n[config]\nset path = Z:\\;C:\\DOS\n[games]\n[autoexec]\n"
             "mount c ~/dos -pr\nmount c ~/dos\nset k=kel\nc:\\go %k%\ncd..\n[\nconfig "
             "-securemode\n"
             "mount g \"\"\n"});
        // In raw literals the backslashes reach the file as typed: the doubled ones are JSON
        // escapes, each read as one backslash. Here too the commas between literals part the four
        // documents.
        WriteTextSeeds(
            corpus / "settings_document",
            {R"({"kel_directory": "C:\\KEL\\", "editor": "C:\\TOOLS\\Q.COM ", "colours": [)"
             R"({"name": "normal text", "value": 30}, {"name": "window border", "value": "$1F"}],)"
             R"( "display_options": {"value": 37, "sort": "size", "hidden": true}})",
             R"({"display_options": {"sort": 6, "columns": "2", "preserve_directory": "n"},)"
             R"( "editor": "q -x", "drives": [], "files": {}})",
             R"({"archivers": [{"extension": "ARJ", "third": ""}, {"extension": "rar", "extract":)"
             R"( "unpack e filename topath", "second": "pack a filename file", "file_list": true},)"
             R"( {"extension": "ZIP", "file_list": false}]})",
             R"({"kel_directory": "C:\\WORK", "editor": "q", "archivers": []})"});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_fuzz_corpus: %s\n", failure.what());
        return 1;
    }
    return 0;
}
