/*
 * Reads FAT folders into lists of 32-byte slots, finds names in them and converts entries to and
 * from their form on the disk. PlaceOfPath starts at the root, finds each name with FindSlot and
 * goes down through ReadFolderInSlot until it reaches the folder of the last name. Each folder is
 * loaded by LoadRun, which shares the volume's kept sectors with the commit code. Slots keep their
 * offset in the image, so a changed entry can be written back to its place.
 */
#include "platform/dos/fat/fat_directory.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"
#include "platform/dos/file_service.h"

namespace {

void AppendSlots(FatFolder& folder, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
        FolderSlot slot;
        slot.offset = offset + at;
        std::memcpy(slot.bytes.data(), bytes.data() + at, kEntryBytes);
        folder.slots.push_back(slot);
    }
}

// A run of sectors read through the ones kept, in one read when any is missing.
HostFileResult LoadRun(FatVolume& volume, std::uint64_t offset, std::uint32_t count,
                       std::vector<std::uint8_t>& bytes) {
    // On return bytes has exactly count sectors, whatever it held before, so one buffer can serve
    // cluster after cluster.
    bytes.resize(static_cast<std::size_t>(count) * kSectorBytes);
    bool all_kept = true;
    for (std::uint32_t i = 0; i < count && all_kept; ++i) {
        all_kept = volume.sectors.contains(offset + i * kSectorBytes);
    }
    // One missing sector makes the whole run come from the disk, and the sectors that were already
    // kept are replaced by what was read.
    if (!all_kept) {
        const HostFileResult read = ReadVolumeBytes(volume, offset, bytes.data(), bytes.size());
        if (Failed(read)) {
            return read;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Sector sector{};
        const std::uint64_t at = offset + static_cast<std::uint64_t>(i) * kSectorBytes;
        if (all_kept) {
            sector = volume.sectors[at];
            std::memcpy(bytes.data() + i * kSectorBytes, sector.data(), kSectorBytes);
        } else {
            std::memcpy(sector.data(), bytes.data() + i * kSectorBytes, kSectorBytes);
            KeepSector(volume, at, sector);
        }
    }
    return {};
}

// Only the entry's side is raised to upper case, so name must already be in upper case to match.
bool SameName(const RawEntry& entry, std::string_view name) {
    return UpperCaseAscii(NameOfEntry(entry)) == name;
}

}  // namespace

std::vector<std::string> NamesOfPath(std::string_view path) {
    std::vector<std::string> names;
    AppendDosNames(names, path);
    return names;
}

std::string PathOfNames(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        path += '\\';
        path += name;
    }
    return path.empty() ? "\\" : path;
}

HostFileResult ReadRootFolder(FatVolume& volume, FatFolder& folder) {
    const FatGeometry& geometry = volume.geometry;
    if (geometry.type == FatType::kFat32) {
        const HostFileResult read = ReadFolderAt(volume, geometry.root_cluster, "\\", folder);
        // Zero marks the root on every FAT type, so callers need not know the real cluster; the
        // chain itself stays in folder.clusters.
        folder.first_cluster = 0;
        return read;
    }
    folder = {};
    std::vector<std::uint8_t> bytes;
    const std::uint64_t offset = SectorOffset(geometry, geometry.first_root_sector);
    const HostFileResult read = LoadRun(volume, offset, geometry.root_sectors, bytes);
    // The last root sector may reach past the last entry. With 500 entries in 32 sectors of 512
    // bytes, 16384 bytes are read and cut to 16000, so that no slot is made from the rest.
    bytes.resize(std::min<std::size_t>(bytes.size(), geometry.root_entries * kEntryBytes));
    AppendSlots(folder, offset, bytes);
    return read;
}

HostFileResult ReadFolderAt(FatVolume& volume, std::uint32_t first_cluster, std::string_view what,
                            FatFolder& folder) {
    folder = {};
    folder.first_cluster = first_cluster;
    // The limit of 2097152 bytes counted in clusters: 512 of them at 4096 bytes each. At least one
    // is allowed, even where a cluster is larger than the limit.
    const std::uint32_t most =
        std::max<std::uint32_t>(1, kMostFolderBytes / ClusterBytes(volume.geometry));
    HostFileResult walked = WalkChain(volume, first_cluster, most, what, folder.clusters);
    if (Failed(walked)) {
        return walked;
    }
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t cluster : folder.clusters) {
        const std::uint64_t offset = ClusterOffset(volume.geometry, cluster);
        const HostFileResult read =
            LoadRun(volume, offset, volume.geometry.sectors_per_cluster, bytes);
        if (Failed(read)) {
            return read;
        }
        AppendSlots(folder, offset, bytes);
    }
    return {};
}

FatPlace PlaceOfPath(FatVolume& volume, std::string_view path) {
    FatPlace place;
    const std::vector<std::string> names = NamesOfPath(path);
    place.result = ReadRootFolder(volume, place.folder);
    std::string walked;
    for (std::size_t i = 0; i < names.size() && !Failed(place.result); ++i) {
        place.name = names[i];
        place.slot = FindSlot(place.folder, place.name);
        if (i + 1 == names.size()) {
            break;
        }
        walked += "\\" + place.name;
        FatFolder inner;
        place.result = ReadFolderInSlot(volume, place.folder, place.slot, walked,
                                        kReasonFolderMissing, kReasonFolderMissing, inner);
        if (Failed(place.result)) {
            break;
        }
        // Replaced only after a good read, so on failure the place still holds the folder in which
        // the walk stopped.
        place.folder = std::move(inner);
    }
    return place;
}

HostFileResult ReadFolderInSlot(FatVolume& volume, const FatFolder& holder, int slot,
                                std::string_view what, const char* missing, const char* not_folder,
                                FatFolder& folder) {
    if (slot < 0) {
        return {kDosPathNotFound, HostStep::kOpen, missing};
    }
    const FatEntry entry = EntryOf(volume, holder.slots[static_cast<std::size_t>(slot)]);
    if (!entry.is_folder) {
        return {kDosPathNotFound, HostStep::kOpen, not_folder};
    }
    return ReadFolderAt(volume, entry.first_cluster, what, folder);
}

bool IsEndSlot(const RawEntry& entry) {
    return entry[0] == 0x00;
}

// The two top bits of the attributes are ignored and the other six must match exactly, so 0x4F
// counts as a long name while 0x2F does not.
bool IsLongNameSlot(const RawEntry& entry) {
    return (entry[11] & 0x3F) == kAttributeLongName;
}

bool IsUnusedSlot(const RawEntry& entry) {
    return entry[0] == 0x00 || entry[0] == kDeletedMark;
}

// The volume label test looks at its one bit whatever the others are. A first byte of '.' is
// enough to spot "." and "..", as no 8.3 name starts with a dot.
bool IsListedSlot(const RawEntry& entry) {
    if (IsUnusedSlot(entry) || IsLongNameSlot(entry) || (entry[11] & kAttributeVolumeLabel) != 0 ||
        entry[0] == ' ') {
        return false;
    }
    return entry[0] != '.';
}

int FindSlot(const FatFolder& folder, std::string_view name) {
    for (std::size_t i = 0; i < folder.slots.size(); ++i) {
        const RawEntry& entry = folder.slots[i].bytes;
        // Slots after the first empty one may hold old bytes, so the search must not go on to
        // them.
        if (IsEndSlot(entry)) {
            break;
        }
        if (IsListedSlot(entry) && SameName(entry, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The stored bytes "README  TXT" give "README.TXT", and a blank extension gives no dot. For a
// field of spaces only, the search returns npos, and adding 1 wraps it to 0, so the whole field is
// erased.
std::string NameOfEntry(const RawEntry& entry) {
    std::string base(reinterpret_cast<const char*>(entry.data()), 8);
    std::string extension(reinterpret_cast<const char*>(entry.data() + 8), 3);
    // A first byte of 0xE5 would mark the entry as deleted, so a name that really starts with it
    // is stored with 0x05. EntryNameOf does the reverse.
    if (!base.empty() && static_cast<std::uint8_t>(base[0]) == 0x05) {
        base[0] = static_cast<char>(kDeletedMark);
    }
    base.erase(base.find_last_not_of(' ') + 1);
    extension.erase(extension.find_last_not_of(' ') + 1);
    return extension.empty() ? base : base + "." + extension;
}

bool EntryNameOf(std::string_view name, EntryName& entry_name) {
    // The copies below rely on this check: the base must fit in 8 bytes and the extension in 3. A
    // refused name leaves entry_name untouched.
    if (!IsValidDosName(name) || name == "." || name == "..") {
        return false;
    }
    entry_name.fill(' ');
    const std::string upper = UpperCaseAscii(name);
    const std::size_t dot = upper.find('.');
    const std::string base = upper.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    std::memcpy(entry_name.data(), base.data(), base.size());
    std::memcpy(entry_name.data() + 8, extension.data(), extension.size());
    if (entry_name[0] == kDeletedMark) {
        entry_name[0] = 0x05;
    }
    return true;
}

// The number is split: cluster 0x00012345 has 0x0001 at byte 20 and 0x2345 at byte 26.
std::uint32_t FirstClusterOf(const RawEntry& entry) {
    return (static_cast<std::uint32_t>(Le16(&entry[20])) << 16) | Le16(&entry[26]);
}

void SetFirstCluster(RawEntry& entry, std::uint32_t cluster) {
    PutLe16(&entry[20], cluster >> 16);
    PutLe16(&entry[26], cluster & 0xFFFF);
}

FatEntry EntryOf(const FatVolume& volume, const FolderSlot& slot) {
    const RawEntry& bytes = slot.bytes;
    FatEntry entry;
    entry.name = NameOfEntry(bytes);
    entry.attributes = bytes[11];
    entry.is_folder = (bytes[11] & kAttributeFolder) != 0;
    entry.first_cluster = FirstClusterOf(bytes);
    // Before FAT32 the two bytes at 20 are no part of the cluster number, so they are masked off.
    if (volume.geometry.type != FatType::kFat32) {
        entry.first_cluster &= 0xFFFF;
    }
    entry.size = entry.is_folder ? 0 : Le32(&bytes[28]);
    entry.written = {Le16(&bytes[24]), Le16(&bytes[22])};
    entry.entry_offset = slot.offset;
    // Entries lie on 32-byte bounds, so the division gives each slot its own number. It goes above
    // the 28 bits of the cluster, which tells apart even empty files that all have cluster 0.
    const std::uint64_t place = slot.offset / kEntryBytes;
    entry.stamp = {volume.image_stamp.device, (place << 28) | (entry.first_cluster & 0x0FFFFFFF),
                   entry.size,
                   (static_cast<std::int64_t>(entry.written.date) << 16) | entry.written.time,
                   volume.image_stamp.modified_ns};
    return entry;
}

std::uint8_t LongNameChecksum(const RawEntry& entry) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        // Turns the sum right by one bit, then adds the next byte, dropping the carry. After 'A'
        // the sum is 0x41, which turns to 0xA0; adding 'B' gives 0xE2. The stored bytes are used,
        // padding spaces included.
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    }
    return sum;
}
