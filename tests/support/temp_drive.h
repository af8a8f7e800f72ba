#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"

enum class DriveAccess { kReadWrite, kReadOnly };

// The mapping of a drive letter onto a host folder, as --drive makes it.
DriveMapping FolderDrive(char letter, const std::filesystem::path& folder,
                         DriveAccess access = DriveAccess::kReadWrite);

// Maps drive letters onto fresh, uniquely named host folders, removed when the
// test ends. The view starts on the first drive, at its root.
class TempDrive {
  public:
    explicit TempDrive(char letter = 'C');
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // Maps one more letter onto a fresh folder of its own.
    void AddDrive(char letter);

    DosView& view() {
        return view_;
    }
    const DosView& view() const {
        return view_;
    }
    // The host path of a full DOS path ("C:\KEL\MAIN.KEL"), components taken as written.
    std::filesystem::path Host(std::string_view dos_path) const;
    std::filesystem::path Root(char letter) const;

    void MakeFolder(std::string_view dos_path) const;
    void WriteFile(std::string_view dos_path, const std::vector<std::uint8_t>& bytes) const;
    void WriteFile(std::string_view dos_path, std::string_view text) const;
    std::vector<std::uint8_t> ReadFile(std::string_view dos_path) const;
    bool Exists(std::string_view dos_path) const;

  private:
    DosView view_;
    std::vector<std::filesystem::path> folders_;
};
