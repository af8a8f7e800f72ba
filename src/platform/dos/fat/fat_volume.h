#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_image_io.h"
#include "platform/host/file_stamp.h"
#include "platform/host/host_files.h"

// A DOS drive kept in a FAT disk image: the image file, opened and locked once for the
// run, and the FAT12, FAT16 or FAT32 volume of one of its partitions. Everything is asked
// by DOS path within the volume ("\KEL\MAIN.KEL"), names found as DOS finds them, and
// every answer is a DOS error number with the host's reason or kelconf's. Only the boot
// sector, the FAT sectors a chain or a search for free clusters needs, and the folders on
// the way are read. Every change is all or none, through an undo journal beside the image.

enum class FatType { kFat12, kFat16, kFat32 };
const char* FatTypeName(FatType type);  // "FAT12", "FAT16", "FAT32"

enum class FatImageForm { kRaw, kFixedVhd };

// One entry of the partition table, numbered as the emulators number them: 0 to 3 the
// primary entries, 4 on the logical partitions in the extended one, in the chain's order.
struct FatPartitionEntry {
    int index = 0;
    std::uint8_t type = 0;           // 0: an empty entry
    std::uint64_t first_sector = 0;  // from the image's start
    std::uint64_t sector_count = 0;
};

// An image file, shared by the drives of its partitions.
struct FatImage {
    std::filesystem::path path;
    std::unique_ptr<FatImageIo> io;
    bool read_only = false;       // nothing is written: drives on it refuse with 5
    bool held_elsewhere = false;  // another program holds it: nothing is written
    FatImageForm form = FatImageForm::kRaw;
    std::uint64_t disk_bytes = 0;  // the disk itself: a VHD's footer left out
    bool partitioned = false;      // an MBR; else a floppy or superfloppy image
    std::vector<FatPartitionEntry> partitions;
    // Once set, nothing more is written to the image: the damage found, or a change that
    // could not be put back, whose journal waits for the next run.
    std::string write_stop;
    std::uint64_t bytes_read = 0;  // all bytes read from the image so far
};

struct FatGeometry {
    FatType type = FatType::kFat12;
    std::uint64_t volume_offset = 0;  // bytes from the image's start
    std::uint32_t total_sectors = 0;
    std::uint32_t reserved_sectors = 0;
    std::uint32_t fat_count = 0;
    std::uint32_t fat_sectors = 0;   // of each copy
    std::uint32_t root_entries = 0;  // FAT12 and FAT16: the fixed root folder
    std::uint32_t first_root_sector = 0;
    std::uint32_t root_sectors = 0;
    std::uint32_t first_data_sector = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint32_t cluster_count = 0;  // clusters 2 to cluster_count + 1
    std::uint32_t root_cluster = 0;   // FAT32
    std::uint32_t fsinfo_sector = 0;  // FAT32; 0 when there is none
    bool mirrored = true;             // every FAT copy is kept alike
    std::uint32_t active_fat = 0;     // the copy read, and the one written when not mirrored
};

// A volume of an image: one drive.
struct FatVolume {
    std::shared_ptr<FatImage> image;
    int partition = -1;  // -1: a floppy or superfloppy image, which has none
    FatGeometry geometry;
    // Why writes are refused on this volume though the image takes them: its dirty or
    // hard-error flags. Empty: none.
    std::string flags_refusal;
    // The FAT, folder and FSInfo sectors read, by offset in the image.
    std::map<std::uint64_t, Sector> sectors;
    FileStamp image_stamp;  // the image as the sectors kept were read from it
    // While a change is planned, the FAT sectors it reads, by offset in the active copy.
    bool planning = false;
    std::set<std::uint64_t> fat_sectors_read;
};

// Why an image or a volume could not be opened.
enum class FatRefusal {
    kNone,
    kHostFailure,      // the host could not open or read it: host holds the error
    kHeldElsewhere,    // another program holds it so that it cannot even be read
    kNotAnImage,       // neither a FAT file system nor a partition table with one
    kOtherForm,        // a disk image of a form that qemu-img converts into a raw one
    kSectorSize,       // sectors of another size than 512 bytes
    kRepairWaiting,    // a journal waits, and the image cannot be written now
    kNoSuchPartition,  // the partition asked for is missing, empty or no FAT
    kDamaged,          // the partition table or the boot sector does not fit the image
};

struct FatOpenResult {
    FatRefusal refusal = FatRefusal::kNone;
    HostFileResult host;
    std::string message;  // why, naming the image
    std::string note;     // for standard error: the repair made from a journal
};

inline bool Failed(const FatOpenResult& result) {
    return result.refusal != FatRefusal::kNone;
}

inline constexpr int kFirstFatPartition = -1;

// Opens the image file, takes its lock and, when a journal lies beside it, rolls the image
// back from it before anything else is read; then tells its form and its partitions.
FatOpenResult OpenFatImage(std::shared_ptr<FatImage>& image, const std::filesystem::path& path);
// The same on an image that io stands for.
FatOpenResult OpenFatImageOn(std::shared_ptr<FatImage>& image, const std::filesystem::path& path,
                             std::unique_ptr<FatImageIo> io, bool read_only, bool held_elsewhere);
// partition: an index of the table, or kFirstFatPartition (the first FAT partition, primary
// ones first; a floppy or superfloppy image has none to pick).
FatOpenResult OpenFatVolume(FatVolume& volume, const std::shared_ptr<FatImage>& image,
                            int partition = kFirstFatPartition);

// A DOS date and time as a directory entry keeps them.
struct FatDateTime {
    std::uint16_t date = (1 << 5) | 1;  // 1980-01-01
    std::uint16_t time = 0;
};
FatDateTime FatDateTimeNow();

// One name of a folder as DOS sees it.
struct FatEntry {
    std::string name;  // "MAIN.KEL", upper case as the entry holds it
    bool is_folder = false;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    FatDateTime written;
    // Moves whenever the file changes: the entry's place and first cluster, its size, its
    // date and time, and the image file's own stamp.
    FileStamp stamp;
    std::uint32_t first_cluster = 0;
    std::uint64_t entry_offset = 0;  // of its 32 bytes in the image
};

struct FatListing {
    HostFileResult result;
    std::vector<FatEntry> entries;  // in the folder's order, "." and ".." left out
};

struct FatLookup {
    HostFileResult result;  // 2 when the folder holds no such name, 3 when a folder is missing
    FatEntry entry;
};

struct FatFileRead {
    HostFileResult result;
    std::vector<std::uint8_t> bytes;  // at most the capacity
    FatEntry entry;
};

FatListing ListFatFolder(FatVolume& volume, std::string_view folder);
FatLookup FindFatEntry(FatVolume& volume, std::string_view path);
// The whole chain is checked against the size, whatever the capacity.
FatFileRead ReadFatFile(FatVolume& volume, std::string_view path, std::size_t capacity);

// One change of its own each: the folder with its "." and ".." entries; an empty folder
// removed, with its long-name entries; the attribute bits 0x01, 0x02, 0x04 and 0x20 set.
HostFileResult MakeFatFolder(FatVolume& volume, std::string_view path, FatDateTime when);
HostFileResult RemoveFatFolder(FatVolume& volume, std::string_view path);
HostFileResult SetFatAttributes(FatVolume& volume, std::string_view path, std::uint8_t attributes);

struct FatFileWrite {
    std::string path;  // within the volume
    std::vector<std::uint8_t> bytes;
    bool clears_read_only = false;  // a read-only file is made writable, not refused
};

// Files written and files removed, all or none. A file removed that is also written is
// kept: it is the file written.
struct FatFileSetChange {
    std::vector<FatFileWrite> writes;
    std::vector<std::string> removals;
    FatDateTime when;
};

struct FatChangeResult {
    HostFileResult result;
    std::string path;  // the file the failure names, when it names one
};

FatChangeResult ChangeFatFiles(FatVolume& volume, const FatFileSetChange& change);

// The image's host path, "::" and the path within the volume: "/home/u/hd.img::\KEL\KEL.COM".
std::string FatHostText(const FatVolume& volume, std::string_view path);
