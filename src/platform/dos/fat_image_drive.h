#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_backend.h"
#include "platform/dos/fat/fat_volume.h"

// A drive whose files lie in a FAT volume of a disk image: each place is the path within
// the volume ("\KEL\MAIN.KEL"), and every change is one all-or-none change of the volume.
class FatImageDrive final : public DriveBackend {
  public:
    explicit FatImageDrive(std::shared_ptr<FatVolume> volume);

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
    // The old copies of a move within the volume go in the same change as the files
    // written; those on other drives are not judged here.
    FileSetCommit CommitFileSet(const std::vector<FileToCommit>& files,
                                const std::vector<OldCopyToCommit>& old_copies,
                                bool erase) override;
    std::string HostText(std::string_view place) const override;

  private:
    // The files written and the removals, one change.
    FileSetCommit CommitChange(const std::vector<FileToCommit>& files,
                               const std::vector<std::string>& removals,
                               std::vector<bool>& removed);

    std::shared_ptr<FatVolume> volume_;
};

// Opens the disk image of a mapping that names one (mapping.image) and the volume of the
// partition asked for (kFirstFatPartition: the first FAT one), and keeps the volume in the
// mapping, with the partition taken, its file system, and read_only set for an image that
// cannot be written. An image file is opened, locked and, where a journal waits, rolled
// back once for the run, however many drives name it or its partitions, by whatever path:
// the drives of one partition share its volume. The note tells of a rollback.
FatOpenResult OpenImageDrive(DriveMapping& mapping, int partition);

// True when the mapping's image is held by another program, so that nothing can be
// written to it.
bool IsImageHeldElsewhere(const DriveMapping& mapping);
