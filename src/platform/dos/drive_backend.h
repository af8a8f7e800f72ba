#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_mapping.h"
#include "platform/host/file_stamp.h"
#include "platform/host/host_files.h"

// The seam between the DOS view and whatever holds a drive's files. The DOS view finds
// its way by DOS names and asks a drive's backend, at a place, to list, read, write and
// remove. A place is the path from the drive's root as the drive's own folders name each
// entry, joined by "\": "\KEL\kel.com", or "\" for the root; the last name of an entry
// still to be made is its DOS name. The backend is chosen once, when the drive is mapped;
// a drive is a host folder (folder_drive.h) or a FAT volume of a disk image
// (fat_image_drive.h).

// One entry of a folder that is a DOS name, as the folder names it. A DOS name takes 12
// bytes at most; a shorter one ends at the first NUL.
inline constexpr std::size_t kDosNameBytes = 12;
struct DosEntryName {
    std::array<char, kDosNameBytes> name{};
    ListedKind kind = ListedKind::kUnknown;  // as the listing tells it
};

inline std::string_view NameOf(const DosEntryName& entry) {
    const std::string_view name(entry.name.data(), entry.name.size());
    return name.substr(0, name.find('\0'));
}

// What the view read of one folder: whether it is a folder, and its entries that are DOS
// names, in the drive's order. Nothing of the names that are no DOS names is kept.
struct FolderListing {
    bool is_folder = false;
    std::deque<DosEntryName> entries;
};

// What a read took from a file, enough to tell later whether the file still holds it.
struct FileAsRead {
    FileStamp stamp;           // of the file opened
    std::uint64_t length = 0;  // the bytes taken from the file's start
    std::uint64_t digest = 0;  // of those bytes
    bool to_end = false;       // the read met the file's end, so a longer file is another
    std::string place;         // where on its drive the file was read
};

// A file of a drive, open from OpenFile to CloseFile. A folder drive reads it through its
// host file; a drive whose files are no host files reads into bytes.
struct DriveFile {
    HostFile host;
    FileStamp stamp;  // of the file opened
    std::string place = {};
    std::vector<std::uint8_t> bytes = {};  // the file from its start, as far as it was read
    std::size_t position = 0;              // of the next byte to read
};

// One file of a set that a drive writes all or none.
struct FileToCommit {
    std::string place;
    const std::vector<std::uint8_t>* bytes = nullptr;
    bool clears_read_only = false;  // a read-only target is made writable, not refused
    // What was read of the file found where the target may be: the target is not replaced
    // once it holds other bytes, when it is that file. Null: no file to keep watch on.
    const FileAsRead* loaded = nullptr;
    bool loaded_here = false;  // that file was found at this very DOS path
};

// Where a file that a set wrote landed, so that an old copy can be told from it.
struct WrittenFile {
    std::string host_path;  // the host file that holds it, symbolic links followed; empty
                            // on a drive whose files are no host files
    FileStamp stamp;        // of the new file, as it was made
};

struct FileSetCommit {
    HostFileResult result;
    std::size_t failed_file = 0;  // of a failed result, or of a file changed since it was read
    bool changed = false;         // that file holds other bytes than were read: nothing written
    std::vector<WrittenFile> written;  // each file, in order, when all are written
};

// What the DOS view asks of a drive, whatever holds its files. Every place names an entry
// that the drive's listings showed, or a name to be made in a folder they showed.
struct DriveBackend {
    virtual ~DriveBackend() = default;

    // A folder that cannot be read is a folder with no entries.
    virtual FolderListing ListFolder(std::string_view folder) = 0;
    // The kind, the read-only flag and the stamp, links followed.
    virtual HostEntryStatus StatusOf(std::string_view place) = 0;

    // Opened as OpenHostFile opens, refusing what is no plain file with 5.
    virtual HostFileResult OpenFile(std::string_view place, HostOpenMode mode, DriveFile& file) = 0;
    // Up to capacity bytes; count is 0 at the end of the file.
    virtual HostFileResult ReadFile(DriveFile& file, std::uint8_t* buffer, std::size_t capacity,
                                    std::size_t& count) = 0;
    virtual HostFileResult CloseFile(DriveFile& file) = 0;

    // Each gives a DOS error number: 5 for a read-only file or a folder not empty.
    virtual int MakeFolder(std::string_view place) = 0;
    virtual int RemoveFile(std::string_view place) = 0;
    virtual int RemoveFolder(std::string_view place) = 0;
    // A failure is ignored, as DOS ignores it.
    virtual void SetReadOnly(std::string_view place, bool read_only) = 0;

    // Writes the set all or none. Every target is looked at first, and one that is the
    // file read but holds other bytes by now (StillAsRead) stops the set before anything
    // is written, as does what would stop a rename (a folder, a read-only file). Then
    // each new file is made durable beside its target, then all replace their targets.
    // A failure leaves every old file as it was and nothing else behind.
    virtual FileSetCommit CommitFileSet(const std::vector<FileToCommit>& files) = 0;
    // Whether the old files of a move within the drive go in the same all-or-none change as
    // the files written (CommitFileSetRemoving), rather than erased one by one after it.
    virtual bool RemovesWithCommit() const {
        return false;
    }
    // CommitFileSet, with each file at removals that the drive can erase (a file that is not
    // read-only) removed in the same change; removed tells which were. A drive that does not
    // remove with its commit removes none.
    virtual FileSetCommit CommitFileSetRemoving(const std::vector<FileToCommit>& files,
                                                const std::vector<std::string>& removals,
                                                std::vector<bool>& removed) {
        removed.assign(removals.size(), false);
        return CommitFileSet(files);
    }

    // For each file at places on this drive: false only when the drive shows that it is
    // none of the written files, on whatever drive they were written (the same folder may
    // be reached through another drive, a link or a mount). Any doubt answers true.
    virtual std::vector<bool> MayBeWritten(const std::vector<std::string>& places,
                                           const std::vector<WrittenFile>& written) = 0;

    // How the host names the entry at place, for --show and the notes: for a folder drive
    // its host path, as UTF-8 text; for an image drive the image's path, "::" and the path
    // within the volume.
    virtual std::string HostText(std::string_view place) const = 0;
};

// The backend of a drive as mapped.
std::shared_ptr<DriveBackend> MakeDriveBackend(const DriveMapping& mapping);

// The place of name within the folder at place.
std::string PlaceWithin(std::string_view folder, std::string_view name);
