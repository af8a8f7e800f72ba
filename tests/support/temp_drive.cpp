/*
 * Gives tests DOS drives backed by temporary host folders. Each added letter gets a new folder,
 * which is mapped into the view and remembered for removal by the destructor. File operations take
 * full DOS paths and pass them through Host, which finds the drive's root in the view and converts
 * each component to its host name.
 */
#include "support/temp_drive.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/folder_drive.h"
#include "platform/host/host_files.h"

namespace {

std::filesystem::path MakeUniqueFolder() {
    // The process id separates test programs running at the same time, and the atomic counter
    // separates folders within one program.
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto folder =
            base / ("kelconf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // The result is false when the folder already exists, perhaps left by an earlier process
        // with the same id; the loop then tries the next number.
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}

// The host name of a DOS name as the program under test names it: a Windows program
// run through wine sees this host's UTF-8 names as Unicode.
std::filesystem::path HostNameOf(std::string_view dos_name) {
#ifdef KELCONF_PROGRAM_ON_WINDOWS
    return Cp437ToUtf8(dos_name);
#else
    return HostNameOfDosName(dos_name);
#endif
}

}  // namespace

DriveMapping FolderDrive(char letter, const std::filesystem::path& folder, DriveAccess access) {
    return {letter, HostPathText(folder), access == DriveAccess::kReadOnly, "--drive"};
}

TempDrive::TempDrive(char letter) {
    AddDrive(letter);
    view_.current_drive = UpperCaseLetter(letter);
}

TempDrive::~TempDrive() {
    for (const auto& folder : folders_) {
        std::error_code ignored;
        // A test may have taken away write permission on the folder, which would stop its entries
        // from being removed. The error code forms are used so that a failed cleanup does not
        // throw from the destructor.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
}

void TempDrive::AddDrive(char letter) {
    folders_.push_back(MakeUniqueFolder());
    MapDrive(view_, FolderDrive(letter, folders_.back()));
}

std::filesystem::path TempDrive::Root(char letter) const {
    // Letters count from A, so c and C both give 2. An index outside the table makes at() throw.
    const auto index = static_cast<std::size_t>(UpperCaseLetter(letter) - 'A');
    return DriveRoot(view_.drives.at(index));
}

std::filesystem::path TempDrive::Host(std::string_view dos_path) const {
    // A drive letter and colon are required; a relative path such as KEL\MAIN.KEL throws.
    if (dos_path.size() < 2 || dos_path[1] != ':') {
        throw std::invalid_argument("not a full DOS path");
    }
    std::filesystem::path host = Root(dos_path[0]);
    std::string component;
    for (char c : dos_path.substr(2)) {
        if (c == '\\') {
            if (!component.empty()) {
                host /= HostNameOf(component);
            }
            component.clear();
        } else {
            component += c;
        }
    }
    if (!component.empty()) {
        host /= HostNameOf(component);
    }
    return host;
}

void TempDrive::MakeFolder(std::string_view dos_path) const {
    std::filesystem::create_directories(Host(dos_path));
}

void TempDrive::WriteFile(std::string_view dos_path, const std::vector<std::uint8_t>& bytes) const {
    const auto host = Host(dos_path);
    // Missing parent folders are made first, since opening the file would not create them.
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void TempDrive::WriteFile(std::string_view dos_path, std::string_view text) const {
    WriteFile(dos_path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> TempDrive::ReadFile(std::string_view dos_path) const {
    std::ifstream in(Host(dos_path), std::ios::binary);
    // A file that cannot be opened throws, which keeps it distinct from an empty file, read as an
    // empty vector.
    if (!in) {
        throw std::runtime_error("cannot read " + std::string(dos_path));
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDrive::Exists(std::string_view dos_path) const {
    return std::filesystem::exists(Host(dos_path));
}
