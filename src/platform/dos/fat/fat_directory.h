#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// Folders read as DOS reads them: 8.3 entries found in any case, with long-name entries,
// deleted entries and volume labels passed over, and the first empty entry ending the folder.

inline constexpr std::size_t kEntryBytes = 32;
// DOS keeps a folder to 65536 entries.
inline constexpr std::uint32_t kMostFolderBytes = 65536 * kEntryBytes;
inline constexpr std::uint8_t kAttributeFolder = 0x10;
inline constexpr std::uint8_t kAttributeVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttributeLongName = 0x0F;
inline constexpr std::uint8_t kDeletedMark = 0xE5;

using RawEntry = std::array<std::uint8_t, kEntryBytes>;
using EntryName = std::array<std::uint8_t, 11>;

struct FolderSlot {
    std::uint64_t offset = 0;  // in the image
    RawEntry bytes{};
};

struct FatFolder {
    std::uint32_t first_cluster = 0;  // 0: the root folder (on FAT12 and FAT16 a fixed area)
    std::vector<std::uint32_t> clusters;
    std::vector<FolderSlot> slots;  // every slot of the folder, the unused ones too
};

// Where the parts of a DOS path within the volume lead.
struct FatPlace {
    HostFileResult result;  // 3 when a folder on the way is missing
    FatFolder folder;       // the folder that holds the last name
    std::string name;       // the last name, upper case; empty for the root
    int slot = -1;          // its entry in the folder, -1 when missing
};

// The names of a path within the volume, "." and ".." resolved, upper case.
std::vector<std::string> NamesOfPath(std::string_view path);
std::string PathOfNames(const std::vector<std::string>& names);

HostFileResult ReadRootFolder(FatVolume& volume, FatFolder& folder);
HostFileResult ReadFolderAt(FatVolume& volume, std::uint32_t first_cluster, std::string_view what,
                            FatFolder& folder);
// The folder of the path's last name, and that name's entry in it.
FatPlace PlaceOfPath(FatVolume& volume, std::string_view path);
// The folder that the entry at slot of holder names, read as what; a slot that holds
// nothing gives missing, and an entry that is no folder not_folder (each DOS error 3).
HostFileResult ReadFolderInSlot(FatVolume& volume, const FatFolder& holder, int slot,
                                std::string_view what, const char* missing, const char* not_folder,
                                FatFolder& folder);

bool IsEndSlot(const RawEntry& entry);
bool IsUnusedSlot(const RawEntry& entry);  // deleted, or at or after the end
bool IsLongNameSlot(const RawEntry& entry);
// An entry that DOS lists: no long name, label, "." or "..", nor deleted.
bool IsListedSlot(const RawEntry& entry);
// The index of the listed entry of that name, in any case, before the end; else -1.
int FindSlot(const FatFolder& folder, std::string_view name);

std::string NameOfEntry(const RawEntry& entry);
// The 11 bytes of a valid DOS name; false for a name that is none.
bool EntryNameOf(std::string_view name, EntryName& entry_name);
std::uint32_t FirstClusterOf(const RawEntry& entry);
void SetFirstCluster(RawEntry& entry, std::uint32_t cluster);
FatEntry EntryOf(const FatVolume& volume, const FolderSlot& slot);
// The checksum of an 8.3 name that its long-name entries carry.
std::uint8_t LongNameChecksum(const RawEntry& entry);
