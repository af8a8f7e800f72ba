/*
 * Decides what an image file holds from a few of its sectors. ReadImageForm looks at the first and
 * the last sector, turns away the formats of other programs, and then takes the first sector
 * either as a boot sector, which leaves the disk unpartitioned, or as a partition table. Primary
 * entries go into image.partitions ahead of the logical ones, and an entry's index is the number
 * it is later asked for by. A refusal comes back in the reading, while form, disk size and
 * partitions are set in the image itself.
 */
#include "platform/dos/fat/fat_image_form.h"

#include <cstring>
#include <set>

#include "platform/dos/fat/fat_boot_sector.h"
#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_sectors.h"

namespace {

// A CD's volume descriptors start at its sector 16, and 16 * 2048 is 0x8000; the signature follows
// one type byte.
constexpr std::uint64_t kCdSignatureOffset = 0x8001;
// Four entries of 16 bytes end at 446 + 64 = 510, just before the two signature bytes.
constexpr std::size_t kPartitionTable = 446;
constexpr int kMostLogicalPartitions = 128;

bool StartsWith(const Sector& sector, const char* text, std::size_t at = 0) {
    return std::memcmp(sector.data() + at, text, std::strlen(text)) == 0;
}

// A VHD's disk type, in its footer: 2 fixed, 3 dynamic, 4 differencing.
std::string VhdForm(const Sector& footer) {
    switch (Be32(&footer[60])) {
        case 2:
            // An empty text means nothing to refuse: a fixed VHD holds the raw disk from byte 0
            // on.
            return "";
        case 3:
            return "a dynamic VHD image";
        case 4:
            return "a differencing VHD image";
        default:
            return "a VHD image of an unknown type";
    }
}

// The forms of other programs, told by their first bytes.
std::string ForeignFormOf(const Sector& first) {
    if (StartsWith(first, "QFI\xfb")) {
        return "a qcow2 image";
    }
    if (StartsWith(first, "QED")) {
        return "a QED image";
    }
    if (StartsWith(first, "KDMV") || StartsWith(first, "COWD") ||
        StartsWith(first, "# Disk DescriptorFile")) {
        return "a VMDK image";
    }
    if (Le32(&first[0x40]) == 0xbeda107f) {
        return "a VDI image";
    }
    if (StartsWith(first, "vhdxfile")) {
        return "a VHDX image";
    }
    if (StartsWith(first, "conectix")) {
        return VhdForm(first);
    }
    return "";
}

HostFileResult ReadSectorAt(FatImage& image, std::uint64_t offset, Sector& sector, bool& whole) {
    // After a short read the rest of the sector is zeros, and whole tells the caller that it was
    // cut.
    sector.fill(0);
    std::size_t done = 0;
    const HostFileResult read = ReadImageBytes(image, offset, sector.data(), sector.size(), done);
    whole = done == sector.size();
    return read;
}

FatPartitionEntry EntryAt(const Sector& table, int slot, std::uint64_t base) {
    const std::uint8_t* entry = &table[kPartitionTable + static_cast<std::size_t>(slot) * 16];
    FatPartitionEntry partition;
    partition.type = entry[4];
    partition.first_sector = base + Le32(&entry[8]);
    partition.sector_count = Le32(&entry[12]);
    return partition;
}

bool IsExtendedType(std::uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

bool IsPartitionTable(const Sector& sector) {
    if (sector[510] != 0x55 || sector[511] != 0xAA) {
        return false;
    }
    // The signature alone proves little, since boot sectors carry it too; the status bytes must
    // fit as well, and a table of four empty entries counts as none.
    bool any = false;
    for (int slot = 0; slot < 4; ++slot) {
        const std::uint8_t status = sector[kPartitionTable + static_cast<std::size_t>(slot) * 16];
        if (status != 0x00 && status != 0x80) {
            return false;
        }
        any = any || EntryAt(sector, slot, 0).type != 0;
    }
    return any;
}

// The logical partitions, one in each table of the chain that the extended partition starts.
HostFileResult ReadLogicalPartitions(FatImage& image, std::uint64_t extended_start) {
    // A damaged chain may lead back to a table already read; the set ends the walk there, and the
    // index limit ends a very long one.
    std::set<std::uint64_t> seen;
    std::uint64_t table_at = extended_start;
    for (int index = 4; index < 4 + kMostLogicalPartitions && seen.insert(table_at).second;
         ++index) {
        Sector table{};
        bool whole = false;
        const HostFileResult read = ReadSectorAt(image, table_at * kSectorBytes, table, whole);
        // A table that is cut short or has no signature ends the list without a failure, so the
        // partitions found before it stay usable.
        if (Failed(read) || !whole || table[510] != 0x55 || table[511] != 0xAA) {
            return read;
        }
        // The first entry counts from its own table, the second from the start of the extended
        // partition. With that start at 1000 and a link of 500, the next table is at 1500, and a
        // logical partition at 63 in it starts at 1563.
        FatPartitionEntry logical = EntryAt(table, 0, table_at);
        logical.index = index;
        image.partitions.push_back(logical);
        const FatPartitionEntry next = EntryAt(table, 1, extended_start);
        if (!IsExtendedType(next.type) || next.first_sector == extended_start) {
            return {};
        }
        table_at = next.first_sector;
    }
    return {};
}

HostFileResult ReadPartitions(FatImage& image, const Sector& table) {
    image.partitioned = true;
    std::uint64_t extended_start = 0;
    for (int slot = 0; slot < 4; ++slot) {
        FatPartitionEntry primary = EntryAt(table, slot, 0);
        primary.index = slot;
        // Empty and extended entries are kept too, so that a request for one by number can be
        // answered with the reason it has no FAT volume.
        image.partitions.push_back(primary);
        if (IsExtendedType(primary.type) && extended_start == 0) {
            extended_start = primary.first_sector;
        }
    }
    return extended_start == 0 ? HostFileResult{} : ReadLogicalPartitions(image, extended_start);
}

// Neither FAT nor a partition table: a CD image is named as such.
ImageFormReading NoImage(FatImage& image) {
    ImageFormReading reading;
    reading.refusal = FatRefusal::kNotAnImage;
    Sector sector{};
    bool whole = false;
    // A failed or short read here is no error of its own: the image is refused either way, just
    // without a name for its form.
    if (!Failed(ReadSectorAt(image, kCdSignatureOffset - 1, sector, whole)) && whole &&
        StartsWith(sector, "CD001", 1)) {
        reading.form = "a CD image";
    }
    return reading;
}

}  // namespace

bool IsFatPartitionType(std::uint8_t type) {
    switch (type & 0xEF) {  // the hidden types differ by 0x10
        case 0x01:
        case 0x04:
        case 0x06:
        case 0x0B:
        case 0x0C:
        case 0x0E:
            return true;
        default:
            return false;
    }
}

ImageFormReading ReadImageForm(FatImage& image) {
    ImageFormReading reading;
    const std::uint64_t size = image.io->ImageStamp().size;
    image.disk_bytes = size;
    Sector first{};
    Sector last{};
    bool whole = false;
    reading.host = ReadSectorAt(image, 0, first, whole);
    // Below two sectors the last sector would overlap the first or start before the file; last
    // then stays zero and matches no footer.
    if (!Failed(reading.host) && whole && size >= 2 * kSectorBytes) {
        reading.host = ReadSectorAt(image, size - kSectorBytes, last, whole);
    }
    if (Failed(reading.host)) {
        reading.refusal = FatRefusal::kHostFailure;
        return reading;
    }
    if (!whole) {
        return NoImage(image);
    }
    reading.form = ForeignFormOf(first);
    if (reading.form.empty() && StartsWith(last, "conectix")) {
        reading.form = VhdForm(last);
        image.form = FatImageForm::kFixedVhd;
        // The footer is no part of the disk, so partitions are later measured against the size
        // without it.
        image.disk_bytes = size - kSectorBytes;
    }
    if (!reading.form.empty()) {
        reading.refusal = FatRefusal::kOtherForm;
        return reading;
    }
    // A FAT with another sector size passes here as well; opening the volume refuses it with a
    // message that names the size.
    if (ReadBootSector(first, 0).kind != BootSectorKind::kNoFat) {
        return reading;
    }
    if (!IsPartitionTable(first)) {
        return NoImage(image);
    }
    reading.host = ReadPartitions(image, first);
    if (Failed(reading.host)) {
        reading.refusal = FatRefusal::kHostFailure;
    }
    return reading;
}
