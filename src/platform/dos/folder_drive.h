#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"

// A drive whose files are the files of a host folder, its root: each place is the host
// path below the root, each name turned into its host name.
class HostFolderDrive final : public DriveBackend {
  public:
    explicit HostFolderDrive(std::filesystem::path root);

    FolderListing ListFolder(std::string_view folder) override;
    HostEntryStatus StatusOf(std::string_view place) override;
    HostFileResult OpenFile(std::string_view place, HostOpenMode mode, DriveFile& file) override;
    HostFileResult ReadFile(DriveFile& file, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& count) override;
    HostFileResult CloseFile(DriveFile& file) override;
    int MakeFolder(std::string_view place) override;
    int RemoveFile(std::string_view place) override;
    int RemoveFolder(std::string_view place) override;
    void SetReadOnly(std::string_view place, bool read_only) override;
    FileSetCommit CommitFileSet(const std::vector<FileToCommit>& files,
                                const std::vector<OldCopyToCommit>& old_copies,
                                bool erase) override;
    FileStamp StampNow(DriveFile& file) override;
    void RepairFolder(std::string_view folder, bool may_write) override;
    std::vector<SaveRepair> SaveRepairs() const override;
    std::string HostText(std::string_view place) const override;

    const std::filesystem::path& root() const {
        return root_;
    }
    // Built only when a host call needs it.
    std::filesystem::path HostPath(std::string_view place) const;

  private:
    // The host's name of the place, in the host's own string type.
    std::filesystem::path::string_type HostName(std::string_view place) const;

    std::filesystem::path root_;
    // The folders made through this drive, in the order made: a save into one of them, or
    // into a folder below, is a move into a folder that kelconf made.
    std::vector<std::filesystem::path> made_folders_;
    std::vector<std::string> repaired_folders_;  // each folder is repaired once a run
    std::vector<SaveRepair> repairs_;
};

// The host folder that holds a folder drive's files.
std::filesystem::path DriveRoot(const DosDrive& drive);

// Makes the current drive and directory those that the host working directory has
// within the folder drives (the deepest root that holds it), else the lowest mapped
// drive at its root. True when a drive holds the working directory.
bool TakeHostWorkingDirectory(DosView& view, const std::filesystem::path& working_directory);
