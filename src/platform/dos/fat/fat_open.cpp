// Opening an image: its lock, its repair from a journal, its form and partitions; and
// opening one of its volumes.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos/fat/fat_boot_sector.h"
#include "platform/dos/fat/fat_errors.h"
#include "platform/dos/fat/fat_image_form.h"
#include "platform/dos/fat/fat_journal.h"
#include "platform/dos/fat/fat_sectors.h"
#include "platform/dos/fat/fat_table.h"
#include "platform/dos/fat/fat_volume.h"

namespace {

// Starts with a semicolon because it is appended to a finished refusal sentence.
constexpr const char* kConvertAdvice =
    "; qemu-img convert -O raw makes a raw copy that it can read";

std::string Quoted(const std::filesystem::path& path) {
    return HostPathText(path);
}

std::string JournalText(const FatImage& image) {
    return Quoted(HostJournalPathOf(image.path));
}

FatOpenResult Refused(FatRefusal refusal, std::string message) {
    FatOpenResult result;
    result.refusal = refusal;
    result.message = std::move(message);
    return result;
}

FatOpenResult HostFailure(const FatImage& image, const HostFileResult& host) {
    FatOpenResult result =
        Refused(FatRefusal::kHostFailure, Quoted(image.path) + " cannot be read: " + host.reason);
    // The host's own result travels along with the text, so that a caller can still act on the
    // cause.
    result.host = host;
    return result;
}

// The reason ends a sentence after "but", so it has to be a clause such as "it cannot be read".
FatOpenResult RepairWaiting(const FatImage& image, const std::string& why) {
    return Refused(FatRefusal::kRepairWaiting,
                   "a repair is waiting for " + Quoted(image.path) + ": its journal " +
                       JournalText(image) + " puts back a change that did not finish, but " + why);
}

// A journal beside the image: the image rolled back from it before anything is read.
FatOpenResult RecoverFromJournal(FatImage& image) {
    std::vector<std::uint8_t> bytes;
    bool present = false;
    HostFileResult host = image.io->ReadJournal(bytes, present);
    // Whether a repair is needed is unknown when the journal cannot be read, so the image is
    // refused rather than shown with a change half done.
    if (Failed(host)) {
        return RepairWaiting(image, "it cannot be read: " + host.reason);
    }
    if (!present) {
        return {};
    }
    // Rolling back writes to the image and removes the journal, so both refusals come before the
    // journal is even decoded.
    if (image.read_only) {
        return RepairWaiting(image, std::string(kReasonImageReadOnly));
    }
    if (image.held_elsewhere) {
        return RepairWaiting(image, std::string(kReasonImageHeld));
    }
    std::vector<JournalRecord> records;
    const JournalReading reading = DecodeJournal(bytes, image.io->ImageStamp().size, records);
    // Old sectors of an image of another size could overwrite good data, so the journal is left in
    // place and the user is told.
    if (reading == JournalReading::kOtherImage) {
        return RepairWaiting(image, "it was made for an image of another size");
    }
    FatOpenResult result;
    if (reading == JournalReading::kWhole) {
        host = PutBackFromJournal(*image.io, records);
        result.note = Quoted(image.path) +
                      " was put back as it was before a change that did not finish, from its "
                      "journal " +
                      JournalText(image);
    } else {
        // A torn journal means that the image was not yet touched, so there is nothing to put
        // back. Here host still holds the success of ReadJournal, which lets the removal below go
        // ahead.
        result.note = "the journal " + JournalText(image) +
                      " of a change that stopped before it wrote to " + Quoted(image.path) +
                      " was removed";
    }
    // The journal goes only after the old sectors are written and flushed. If that fails it stays,
    // and the next opening can try again.
    if (!Failed(host)) {
        host = image.io->RemoveJournal();
    }
    if (Failed(host)) {
        return RepairWaiting(image, "it cannot be applied: " + host.reason);
    }
    return result;
}

FatOpenResult FormRefusal(const FatImage& image, const ImageFormReading& reading) {
    if (reading.refusal == FatRefusal::kHostFailure) {
        return HostFailure(image, reading.host);
    }
    if (reading.refusal == FatRefusal::kOtherForm) {
        return Refused(FatRefusal::kOtherForm, Quoted(image.path) + " is " + reading.form +
                                                   ", which kelconf cannot read" + kConvertAdvice);
    }
    // The form is empty when nothing was recognised and holds a name such as "a CD image"
    // otherwise; both texts continue the sentence "<path> is".
    const std::string what = reading.form.empty()
                                 ? "no disk image that kelconf can read: neither a FAT file "
                                   "system nor a partition table"
                                 : reading.form + ", which holds no FAT file system";
    return Refused(FatRefusal::kNotAnImage, Quoted(image.path) + " is " + what);
}

std::string PartitionName(const FatImage& image, int index) {
    return "partition " + std::to_string(index) + " of " + Quoted(image.path);
}

// The partition asked for, or the first FAT one, primary ones first.
FatOpenResult PickPartition(const FatImage& image, int wanted, FatPartitionEntry& picked) {
    // The list holds the four primary entries first and the logical ones after them, so the first
    // match is also the one to prefer.
    for (const FatPartitionEntry& entry : image.partitions) {
        const bool asked = wanted == entry.index;
        if (wanted == kFirstFatPartition && IsFatPartitionType(entry.type)) {
            picked = entry;
            return {};
        }
        // Type 0 marks an unused entry, and is told apart from a partition that exists but holds
        // something else.
        if (asked && entry.type == 0) {
            return Refused(FatRefusal::kNoSuchPartition,
                           PartitionName(image, wanted) + " is empty");
        }
        if (asked && !IsFatPartitionType(entry.type)) {
            char type[8];
            std::snprintf(type, sizeof type, "0x%02X", entry.type);
            return Refused(
                FatRefusal::kNoSuchPartition,
                PartitionName(image, wanted) + " holds no FAT file system (type " + type + ")");
        }
        if (asked) {
            picked = entry;
            return {};
        }
    }
    if (wanted == kFirstFatPartition) {
        return Refused(FatRefusal::kNoSuchPartition, Quoted(image.path) + " has no FAT partition");
    }
    return Refused(FatRefusal::kNoSuchPartition,
                   Quoted(image.path) + " has no partition " + std::to_string(wanted));
}

// Finds where the volume starts and how many sectors it may take up; volume.image must be set
// already. Without a partition table that is the whole disk, and the volume's offset stays as it
// was initialised.
FatOpenResult PlaceVolume(FatVolume& volume, int wanted, std::uint64_t& sectors) {
    const FatImage& image = *volume.image;
    sectors = image.disk_bytes / kSectorBytes;
    if (!image.partitioned) {
        if (wanted != kFirstFatPartition) {
            return Refused(
                FatRefusal::kNoSuchPartition,
                Quoted(image.path) + " is a floppy or superfloppy image, which has no partitions");
        }
        return {};
    }
    FatPartitionEntry picked;
    FatOpenResult result = PickPartition(image, wanted, picked);
    if (Failed(result)) {
        return result;
    }
    volume.partition = picked.index;
    // Sector 0 holds the partition table itself, so no partition may start there. The size is
    // compared with what is left after the start: on a disk of 2880 sectors, a partition at 63 may
    // have at most 2817.
    if (picked.first_sector == 0 || picked.first_sector > sectors ||
        picked.sector_count > sectors - picked.first_sector) {
        return Refused(FatRefusal::kDamaged,
                       PartitionName(image, picked.index) + " reaches beyond the image's end");
    }
    volume.geometry.volume_offset = picked.first_sector * kSectorBytes;
    sectors = picked.sector_count;
    return {};
}

std::string VolumeName(const FatVolume& volume) {
    // A negative partition number means that the volume is the whole image.
    return volume.partition < 0 ? Quoted(volume.image->path)
                                : PartitionName(*volume.image, volume.partition);
}

// The dirty and hard-error flags: the boot sector's state byte, and FAT entry 1.
HostFileResult ReadFlags(FatVolume& volume, bool dirty_state) {
    std::uint32_t entry_one = 0;
    const HostFileResult read = ReadFatEntry(volume, 1, entry_one);
    if (Failed(read)) {
        return read;
    }
    // Either sign is enough. The volume still opens, and the text is kept as the reason in
    // flags_refusal.
    if (dirty_state || !FatEntryOneIsClean(volume.geometry.type, entry_one)) {
        volume.flags_refusal =
            "the file system is marked as not cleanly unmounted or as having disk errors; "
            "check it with fsck.fat or CHKDSK first";
    }
    return {};
}

// Reads the boot sector at the offset that PlaceVolume has set, and replaces the geometry with
// what it says. Unreadable sectors, a foreign sector size and a missing FAT fail the opening;
// doubts about the file system's state are just noted in flags_refusal.
FatOpenResult ReadVolumeBoot(FatVolume& volume, std::uint64_t sectors) {
    Sector boot{};
    std::size_t done = 0;
    const HostFileResult read = ReadImageBytes(*volume.image, volume.geometry.volume_offset,
                                               boot.data(), boot.size(), done);
    if (Failed(read)) {
        return HostFailure(*volume.image, read);
    }
    const BootSectorReading reading = ReadBootSector(boot, volume.geometry.volume_offset);
    // This is asked before the general refusal, since such a volume is a FAT file system and
    // deserves a more exact message.
    if (reading.kind == BootSectorKind::kSectorSize) {
        return Refused(FatRefusal::kSectorSize,
                       VolumeName(volume) + " has sectors of " +
                           std::to_string(reading.sector_bytes) +
                           " bytes; kelconf reads only sectors of 512 bytes");
    }
    // Bytes missing from a cut boot sector are zeros from the initialiser, not disk contents, so a
    // short read counts as no FAT.
    if (reading.kind == BootSectorKind::kNoFat || done < boot.size()) {
        return Refused(
            volume.partition < 0 ? FatRefusal::kNotAnImage : FatRefusal::kNoSuchPartition,
            VolumeName(volume) + " holds no FAT file system");
    }
    volume.geometry = reading.geometry;
    // A file system smaller than its partition is fine; one that is larger has clusters that may
    // lie outside of it.
    if (volume.geometry.total_sectors > sectors) {
        volume.flags_refusal = "the file system reaches beyond the end of its image or partition";
    }
    // Entry 1 is found through the geometry, so this has to wait until the geometry is set.
    const HostFileResult flags = ReadFlags(volume, reading.dirty);
    // A FAT that cannot be read does not stop the opening; its reason is noted unless an earlier
    // one stands there.
    if (Failed(flags) && volume.flags_refusal.empty()) {
        volume.flags_refusal = flags.reason;
    }
    return {};
}

}  // namespace

FatOpenResult OpenFatImageOn(std::shared_ptr<FatImage>& image, const std::filesystem::path& path,
                             std::unique_ptr<FatImageIo> io, bool read_only, bool held_elsewhere) {
    auto opened = std::make_shared<FatImage>();
    opened->path = path;
    opened->io = std::move(io);
    opened->read_only = read_only;
    opened->held_elsewhere = held_elsewhere;
    // The rollback may rewrite the boot sector or the partition table, so it has to be done before
    // the form is read.
    FatOpenResult result = RecoverFromJournal(*opened);
    if (Failed(result)) {
        return result;
    }
    const ImageFormReading form = ReadImageForm(*opened);
    if (form.refusal != FatRefusal::kNone) {
        return FormRefusal(*opened, form);
    }
    // The caller's pointer is set only here, so a failed opening leaves it as it was. The result
    // may still carry the note about a journal.
    image = std::move(opened);
    return result;
}

FatOpenResult OpenFatImage(std::shared_ptr<FatImage>& image, const std::filesystem::path& path) {
    HostImageFile file;
    const HostFileResult opened = OpenHostImage(file, path);
    if (Failed(opened)) {
        // An image held by another program gets its own refusal, so that it is not taken for a
        // missing or broken file.
        FatOpenResult result =
            file.held_elsewhere ? Refused(FatRefusal::kHeldElsewhere,
                                          Quoted(path) + " cannot be opened: " + kReasonImageHeld)
                                : Refused(FatRefusal::kHostFailure,
                                          Quoted(path) + " cannot be opened: " + opened.reason);
        result.host = opened;
        return result;
    }
    // Both flags are copied out first: the order in which arguments are evaluated is not fixed,
    // and the move may empty file.
    const bool read_only = file.read_only;
    const bool held = file.held_elsewhere;
    return OpenFatImageOn(image, path, std::make_unique<HostImageIo>(std::move(file)), read_only,
                          held);
}

FatOpenResult OpenFatVolume(FatVolume& volume, const std::shared_ptr<FatImage>& image,
                            int partition) {
    volume = {};
    volume.image = image;
    // The stamp is taken before the first sector of the volume is read, so a write by someone else
    // after that shows up as a difference.
    volume.image_stamp = image->io->ImageStamp();
    std::uint64_t sectors = 0;
    FatOpenResult result = PlaceVolume(volume, partition, sectors);
    if (!Failed(result)) {
        result = ReadVolumeBoot(volume, sectors);
    }
    return result;
}
