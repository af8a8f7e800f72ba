// Reading a FAT volume: folders listed, entries found and files read by DOS path.
#include <ctime>

#include "platform/dos/fat/fat_directory.h"
#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_file_chain.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/dos/file_service.h"
#include "platform/host/host_files.h"

namespace {

// The folder a path names, the root included.
HostFileResult FolderOfPath(FatVolume& volume, std::string_view path, FatFolder& folder) {
    // The result has to be checked before the folder is used: on a failure the folder is handed
    // over as well, whatever it holds. An empty name with a good result means the root, which has
    // no slot in a parent to read it from.
    FatPlace place = PlaceOfPath(volume, path);
    if (Failed(place.result) || place.name.empty()) {
        folder = std::move(place.folder);
        return place.result;
    }
    return ReadFolderInSlot(volume, place.folder, place.slot, path, kReasonMissing,
                            kReasonNotAFolder, folder);
}

}  // namespace

const char* FatTypeName(FatType type) {
    switch (type) {
        case FatType::kFat12:
            return "FAT12";
        case FatType::kFat16:
            return "FAT16";
        default:
            return "FAT32";
    }
}

FatDateTime FatDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // tm_year counts from 1900, so 80 is 1980, the first year a DOS date can hold. An earlier year
    // would make the shifted field negative, so the default of 1980-01-01 is returned instead.
    if (local == nullptr || local->tm_year < 80) {
        return {};
    }
    FatDateTime when;
    // Year, month and day take 7, 4 and 5 bits: 2024-03-15 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
    when.date = static_cast<std::uint16_t>(((local->tm_year - 80) << 9) |
                                           ((local->tm_mon + 1) << 5) | local->tm_mday);
    // Seconds are kept in steps of two to fit 5 bits, so 13:45:31 is stored as 13:45:30, 0x6DAF.
    when.time = static_cast<std::uint16_t>((local->tm_hour << 11) | (local->tm_min << 5) |
                                           (local->tm_sec / 2));
    return when;
}

FatListing ListFatFolder(FatVolume& volume, std::string_view folder_path) {
    ForgetSectorsIfImageChanged(volume);
    FatListing listing;
    FatFolder folder;
    listing.result = FolderOfPath(volume, folder_path, folder);
    if (Failed(listing.result)) {
        return listing;
    }
    for (const FolderSlot& slot : folder.slots) {
        // The end mark closes the folder: slots after it were never used and may hold stale bytes,
        // so the loop stops here and does not merely skip.
        if (IsEndSlot(slot.bytes)) {
            break;
        }
        if (IsListedSlot(slot.bytes)) {
            listing.entries.push_back(EntryOf(volume, slot));
        }
    }
    return listing;
}

FatLookup FindFatEntry(FatVolume& volume, std::string_view path) {
    ForgetSectorsIfImageChanged(volume);
    FatLookup lookup;
    const FatPlace place = PlaceOfPath(volume, path);
    lookup.result = place.result;
    if (Failed(place.result)) {
        return lookup;
    }
    // The root has no directory entry of its own, so one is made up; its stamp, cluster and offset
    // keep their defaults.
    if (place.name.empty()) {
        lookup.entry.is_folder = true;
        lookup.entry.attributes = kAttributeFolder;
        lookup.entry.name = "\\";
        return lookup;
    }
    // A good result with a negative slot means that the folders on the way exist and only the last
    // name is missing, hence error 2 and not 3.
    if (place.slot < 0) {
        lookup.result = {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
        return lookup;
    }
    lookup.entry = EntryOf(volume, place.folder.slots[static_cast<std::size_t>(place.slot)]);
    return lookup;
}

FatFileRead ReadFatFile(FatVolume& volume, std::string_view path, std::size_t capacity) {
    FatFileRead read;
    const FatLookup lookup = FindFatEntry(volume, path);
    read.result = lookup.result;
    read.entry = lookup.entry;
    if (Failed(read.result)) {
        return read;
    }
    if (read.entry.is_folder) {
        read.result = {kDosAccessDenied, HostStep::kOpen, kReasonFolderInTheWay};
        return read;
    }
    std::vector<std::uint32_t> clusters;
    read.result = WalkFileChain(volume, read.entry, path, clusters);
    if (!Failed(read.result)) {
        // Only the bytes read are cut to the capacity: a file of 10000 bytes with a capacity of
        // 4096 gives 4096 bytes, while entry.size still says 10000.
        const std::size_t length = read.entry.size < capacity ? read.entry.size : capacity;
        read.result = ReadChainBytes(volume, clusters, length, read.bytes);
    }
    return read;
}

std::string FatHostText(const FatVolume& volume, std::string_view path) {
    return HostPathText(volume.image->path) + "::" + PathOfNames(NamesOfPath(path));
}
