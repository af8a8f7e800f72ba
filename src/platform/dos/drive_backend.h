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
    // The folder holds what a save that was cut short left: RepairFolder puts it right.
    bool save_cut_short = false;
};

// What a read took from a file, enough to tell later whether the file still holds it.
struct FileAsRead {
    FileStamp stamp;           // of the file opened
    std::uint64_t length = 0;  // the bytes taken from the file's start
    std::uint64_t digest = 0;  // of those bytes
    bool to_end = false;       // the read met the file's end, so a longer file is another
    std::string place;         // where on its drive the file was read
    // The stamp moved while the file was read: another program was writing it, so what
    // was read may be torn, and the file counts as changed.
    bool moved_while_read = false;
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

struct DriveBackend;

// An old copy of a file of a set, found elsewhere at the start: once the set is written,
// it is erased (a move) or only judged. It goes only while it still holds exactly what was
// read of it and is shown to be no file written.
struct OldCopyToCommit {
    DriveBackend* drive = nullptr;  // that holds it
    std::string place;
    const FileAsRead* as_read = nullptr;
    std::size_t written_as = 0;  // the file of the set that takes its place
};

enum class OldCopyFate {
    kNotJudged,  // the drive that wrote the set cannot judge a copy on that drive
    kErased,
    kLeft,         // another file: not to be erased (no move), or it could not be erased
    kIsWritten,    // a file written, reached under another name
    kChanged,      // it holds other bytes than were read of it: kept
    kUndecided,    // it holds what was read, which is also what was written: kept
    kUnjournaled,  // no journal could be made beside it: kept
    kGone,
};

struct FileSetCommit {
    HostFileResult result;
    std::size_t failed_file = 0;    // of a failed result, or of a file changed since it was read
    bool changed = false;           // that file holds other bytes than were read: nothing written
    bool changed_old_copy = false;  // the change is of the old copy at failed_file
    bool held_elsewhere = false;    // another kelconf is saving there: nothing written
    bool cut_short = false;     // a save cut short there could not be put right: nothing written
    bool put_back = false;      // after a failure, files replaced were put back
    bool journal_kept = false;  // after a failure, the next run puts them back
    std::vector<WrittenFile> written;     // each file, in order, when all are written
    std::vector<OldCopyFate> old_copies;  // of each old copy given, when all are written
    // For each file written: what of the old file's other attributes the host would not
    // give the new one, and why; empty when all were kept.
    std::vector<std::string> attributes_lost;
};

// What a drive found of saves cut short, and did about them.
enum class SaveRepairOutcome { kPutBack, kFinished, kCleared, kNotRepaired, kFound };
struct SaveRepair {
    std::string folder;     // the place of the folder where it was found
    std::string host_text;  // of the folder whose files that save wrote
    SaveRepairOutcome outcome = SaveRepairOutcome::kFound;
    std::string reason;  // why it was not repaired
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

    // Writes the set all or none, under a lock that keeps another kelconf out from the
    // check to the last flush. Every target is looked at first, and one that is the file
    // read but holds other bytes by now (StillAsRead) stops the set before anything is
    // written, as does an old copy to erase that changed, and what would stop a rename (a
    // folder, a read-only file). Then each new file is made durable beside its target,
    // then all replace their targets. A failure leaves every old file as it was and nothing
    // else behind, or a journal from which the next run puts them back. Once all are
    // written, each old copy is judged and, when erase is set, erased in the same
    // transaction; a copy on a drive it cannot judge stays kNotJudged.
    virtual FileSetCommit CommitFileSet(const std::vector<FileToCommit>& files,
                                        const std::vector<OldCopyToCommit>& old_copies,
                                        bool erase) = 0;

    // The stamp of an open file as it stands now, to tell a file written while it was read.
    virtual FileStamp StampNow(DriveFile& file) {
        return file.stamp;
    }
    // Puts right what a save cut short left in the folder, which its listing showed; may
    // write is false where the view only looks, and the drive then only notes it.
    virtual void RepairFolder(std::string_view /*folder*/, bool /*may_write*/) {}
    // What the drive found of saves cut short, and did about them, in order.
    virtual std::vector<SaveRepair> SaveRepairs() const {
        return {};
    }

    // How the host names the entry at place, for --show and the notes: for a folder drive
    // its host path, as UTF-8 text; for an image drive the image's path, "::" and the path
    // within the volume.
    virtual std::string HostText(std::string_view place) const = 0;
};

// The backend of a drive as mapped.
std::shared_ptr<DriveBackend> MakeDriveBackend(const DriveMapping& mapping);

// The place of name within the folder at place.
std::string PlaceWithin(std::string_view folder, std::string_view name);
// The same, made where the folder's place is held.
void EnterPlace(std::string& place, std::string_view name);
