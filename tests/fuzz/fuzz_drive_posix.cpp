/*
 * Backs drive C with a temporary host folder, made on first use and deleted at exit. Views, writes
 * and reads all reach it through the same translation from DOS path to host path, so a file
 * written under a DOS name is read back under that name. Files stay between inputs until they are
 * overwritten.
 */
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "fuzz_drive.h"

namespace {

// A tmpfs keeps the fsync of every save cheap; TMPDIR, when set, is honoured.
std::filesystem::path FuzzFolderBase() {
    std::error_code ignored;
    if (::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path MakeFuzzFolder() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (FuzzFolderBase() / "kelconf-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void RemoveFuzzFolder() {
    std::error_code ignored;
    // The error_code form is used because an exception leaving an exit handler would end the
    // process through std::terminate.
    std::filesystem::remove_all(FuzzFolder(), ignored);
}

std::filesystem::path HostOf(std::string_view dos_path) {
    std::filesystem::path host = FuzzFolder();
    std::string component;
    // Skips the drive letter and colon, so the path must have at least those two characters.
    // "C:\KEL\A.TXT" becomes KEL/A.TXT under the folder, and "C:\" the folder itself.
    for (const char c : dos_path.substr(2)) {
        if (c != '\\') {
            component += c;
        } else if (!component.empty()) {
            host /= component;
            component.clear();
        }
    }
    return component.empty() ? host : host / component;
}

}  // namespace

// Never destroyed, so that the removal at exit still has its name.
const std::filesystem::path& FuzzFolder() {
    static const std::filesystem::path* const folder = [] {
        auto* made = new std::filesystem::path(MakeFuzzFolder());
        std::atexit(RemoveFuzzFolder);
        return made;
    }();
    return *folder;
}

DosView FuzzDriveView(std::string_view current_directory) {
    std::filesystem::create_directories(HostOf(std::string("C:") + std::string(current_directory)));
    DosView view;
    MapDrive(view, 'C', FuzzFolder());
    view.drives[2].current_directory = std::string(current_directory);
    return view;
}

void WriteFuzzFile(std::string_view dos_path, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path host = HostOf(dos_path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing first flushes the buffer, so the check below also catches a write that fails only
    // then.
    out.close();
    Require(static_cast<bool>(out));
}

void WriteFuzzFile(std::string_view dos_path, const std::vector<std::uint8_t>& bytes) {
    WriteFuzzFile(dos_path, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> ReadFuzzFile(std::string_view dos_path) {
    std::ifstream in(HostOf(dos_path), std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}
