#include "platform/dos/fat_image_drive.h"

#include <algorithm>
#include <utility>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_service.h"

namespace {

constexpr std::size_t kFirstRead = 4096;

// The images and volumes open in this run. An image stays open while a drive keeps its
// volume; while it is open its file cannot be another, so its identity tells it.
std::vector<std::weak_ptr<FatImage>>& OpenImages() {
    static std::vector<std::weak_ptr<FatImage>> images;
    return images;
}

std::vector<std::weak_ptr<FatVolume>>& OpenVolumes() {
    static std::vector<std::weak_ptr<FatVolume>> volumes;
    return volumes;
}

std::shared_ptr<FatImage> ImageOpenAlready(const std::filesystem::path& path) {
    const HostEntryStatus status = StatHostEntry(path);
    for (const std::weak_ptr<FatImage>& kept : OpenImages()) {
        std::shared_ptr<FatImage> image = kept.lock();
        if (image != nullptr && IsSameFile(image->io->ImageStamp(), status.stamp)) {
            return image;
        }
    }
    return nullptr;
}

std::shared_ptr<FatVolume> VolumeOpenAlready(const FatVolume& volume) {
    for (const std::weak_ptr<FatVolume>& kept : OpenVolumes()) {
        std::shared_ptr<FatVolume> open = kept.lock();
        if (open != nullptr && open->image == volume.image && open->partition == volume.partition) {
            return open;
        }
    }
    return nullptr;
}

template <typename Kept>
void KeepOpen(std::vector<std::weak_ptr<Kept>>& kept, const std::shared_ptr<Kept>& opened) {
    std::erase_if(kept, [](const std::weak_ptr<Kept>& entry) { return entry.expired(); });
    kept.push_back(opened);
}

HostEntryStatus StatusOfEntry(const FatEntry& entry) {
    HostEntryStatus status;
    status.kind = entry.is_folder ? HostEntryKind::kFolder : HostEntryKind::kFile;
    status.read_only = (entry.attributes & kAttributeReadOnly) != 0;
    status.stamp = entry.stamp;
    return status;
}

// The drive of a volume that could not be opened holds nothing.
const HostFileResult kNoVolume{kDosPathNotFound, HostStep::kOpen, kReasonDriveMissing};

// The file that was read is the target when the same DOS path or the same entry names both.
bool IsTheFileRead(const FileToCommit& file, const FatEntry& entry) {
    return file.loaded != nullptr &&
           (file.loaded_here || IsSameFile(entry.stamp, file.loaded->stamp));
}

// Within one volume an entry is one file: an old file is one of the written ones when its
// entry is one of theirs, or cannot be found.
bool IsWrittenEntry(FatVolume& volume, std::string_view place,
                    const std::vector<WrittenFile>& written) {
    const FatLookup lookup = FindFatEntry(volume, place);
    bool same = Failed(lookup.result);
    for (const WrittenFile& file : written) {
        same = same || IsSameFile(lookup.entry.stamp, file.stamp);
    }
    return same;
}

// An image is held for the whole run, so only kelconf changes it: every entry's stamp
// takes the image's own time, which each change that kelconf makes moves, so an entry whose
// stamp moved still counts as read while it holds what was read.
bool StillInImage(DriveBackend& drive, std::string_view place, const HostEntryStatus& now,
                  const FileAsRead& as_read) {
    return StillAsRead(now, as_read) ||
           (now.kind == HostEntryKind::kFile && HoldsWhatWasRead(drive, place, as_read));
}

std::size_t IndexOfPlace(const std::vector<FileToCommit>& files, const std::string& path) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].place == path) {
            return i;
        }
    }
    return 0;
}

// A removal goes into the change only for a file that erasing would take: the others stay,
// as a failed erase leaves them.
bool CanRemove(FatVolume& volume, const std::string& place) {
    const FatLookup lookup = FindFatEntry(volume, place);
    return !Failed(lookup.result) && !lookup.entry.is_folder &&
           (lookup.entry.attributes & kAttributeReadOnly) == 0;
}

}  // namespace

FatImageDrive::FatImageDrive(std::shared_ptr<FatVolume> volume) : volume_(std::move(volume)) {}

FolderListing FatImageDrive::ListFolder(std::string_view folder) {
    FolderListing listing;
    if (volume_ == nullptr) {
        return listing;
    }
    const FatListing found = ListFatFolder(*volume_, folder);
    listing.is_folder = !Failed(found.result);
    for (const FatEntry& entry : found.entries) {
        if (entry.name.size() > kDosNameBytes || !IsValidDosName(entry.name)) {
            continue;
        }
        DosEntryName name;
        std::copy(entry.name.begin(), entry.name.end(), name.name.begin());
        name.kind = entry.is_folder ? ListedKind::kFolder : ListedKind::kFile;
        listing.entries.push_back(name);
    }
    return listing;
}

HostEntryStatus FatImageDrive::StatusOf(std::string_view place) {
    if (volume_ == nullptr) {
        return {};
    }
    const FatLookup lookup = FindFatEntry(*volume_, place);
    return Failed(lookup.result) ? HostEntryStatus{} : StatusOfEntry(lookup.entry);
}

// A read-only entry is refused for writing as the host refuses a read-only file; the
// first bytes are read at once, so that damage shows at the open.
HostFileResult FatImageDrive::OpenFile(std::string_view place, HostOpenMode mode, DriveFile& file) {
    if (volume_ == nullptr) {
        return kNoVolume;
    }
    FatFileRead read = ReadFatFile(*volume_, place, kFirstRead);
    if (Failed(read.result)) {
        return read.result;
    }
    const HostEntryStatus status = StatusOfEntry(read.entry);
    if (mode == HostOpenMode::kReadWrite && status.read_only) {
        return RefusedAt(HostStep::kOpen, status);
    }
    file.stamp = read.entry.stamp;
    file.place = place;
    file.bytes = std::move(read.bytes);
    file.position = 0;
    return {};
}

// The bytes read grow twice over each time they run out, so that a file is read from the
// image about once, however small the reads.
HostFileResult FatImageDrive::ReadFile(DriveFile& file, std::uint8_t* buffer, std::size_t capacity,
                                       std::size_t& count) {
    count = 0;
    if (file.position == file.bytes.size() && file.bytes.size() < file.stamp.size) {
        const std::size_t more = std::max(2 * file.bytes.size(), file.position + capacity);
        FatFileRead read = ReadFatFile(*volume_, file.place, more);
        if (Failed(read.result)) {
            return {read.result.error_number, HostStep::kRead, read.result.reason};
        }
        file.bytes = std::move(read.bytes);
    }
    count = std::min(capacity, file.bytes.size() - std::min(file.position, file.bytes.size()));
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.position), count, buffer);
    file.position += count;
    return {};
}

HostFileResult FatImageDrive::CloseFile(DriveFile& file) {
    file.bytes = {};
    return {};
}

int FatImageDrive::MakeFolder(std::string_view place) {
    if (volume_ == nullptr) {
        return kNoVolume.error_number;
    }
    return MakeFatFolder(*volume_, place, FatDateTimeNow()).error_number;
}

int FatImageDrive::RemoveFile(std::string_view place) {
    if (volume_ == nullptr) {
        return kNoVolume.error_number;
    }
    FatFileSetChange change;
    change.removals.emplace_back(place);
    change.when = FatDateTimeNow();
    return ChangeFatFiles(*volume_, change).result.error_number;
}

int FatImageDrive::RemoveFolder(std::string_view place) {
    if (volume_ == nullptr) {
        return kNoVolume.error_number;
    }
    return RemoveFatFolder(*volume_, place).error_number;
}

void FatImageDrive::SetReadOnly(std::string_view place, bool read_only) {
    if (volume_ == nullptr) {
        return;
    }
    const FatLookup lookup = FindFatEntry(*volume_, place);
    if (!Failed(lookup.result)) {
        const std::uint8_t others = lookup.entry.attributes & ~kAttributeReadOnly;
        SetFatAttributes(*volume_, place,
                         static_cast<std::uint8_t>(others | (read_only ? kAttributeReadOnly : 0)));
    }
}

FileSetCommit FatImageDrive::CommitFileSet(const std::vector<FileToCommit>& files,
                                           const std::vector<OldCopyToCommit>& old_copies,
                                           bool erase) {
    std::vector<std::string> removals;
    std::vector<std::size_t> removed_copies;
    for (std::size_t i = 0; i < old_copies.size(); ++i) {
        if (erase && old_copies[i].drive == this) {
            removals.push_back(old_copies[i].place);
            removed_copies.push_back(i);
        }
    }
    std::vector<bool> removed;
    FileSetCommit commit = CommitChange(files, removals, removed);
    commit.old_copies.assign(old_copies.size(), OldCopyFate::kNotJudged);
    if (Failed(commit.result) || commit.changed) {
        return commit;
    }
    for (std::size_t k = 0; k < removed_copies.size(); ++k) {
        commit.old_copies[removed_copies[k]] =
            removed[k] ? OldCopyFate::kErased : OldCopyFate::kLeft;
    }
    if (erase) {
        return commit;
    }
    for (std::size_t i = 0; i < old_copies.size(); ++i) {
        if (old_copies[i].drive == this) {
            commit.old_copies[i] = IsWrittenEntry(*volume_, old_copies[i].place, commit.written)
                                       ? OldCopyFate::kIsWritten
                                       : OldCopyFate::kLeft;
        }
    }
    return commit;
}

// Every target is looked at first; then the files written and the removals are one change.
FileSetCommit FatImageDrive::CommitChange(const std::vector<FileToCommit>& files,
                                          const std::vector<std::string>& removals,
                                          std::vector<bool>& removed) {
    FileSetCommit commit;
    removed.assign(removals.size(), false);
    if (volume_ == nullptr) {
        commit.result = kNoVolume;
        return commit;
    }
    FatFileSetChange change;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileToCommit& file = files[i];
        commit.failed_file = i;
        const FatLookup lookup = FindFatEntry(*volume_, file.place);
        if (Failed(lookup.result) && lookup.result.error_number != kDosFileNotFound) {
            commit.result = lookup.result;
            return commit;
        }
        if (!Failed(lookup.result)) {
            const HostEntryStatus status = StatusOfEntry(lookup.entry);
            if (status.kind != HostEntryKind::kFile ||
                (status.read_only && !file.clears_read_only)) {
                commit.result = RefusedAt(HostStep::kOpen, status);
                return commit;
            }
            if (IsTheFileRead(file, lookup.entry) &&
                !StillInImage(*this, file.place, status, *file.loaded)) {
                commit.changed = true;
                return commit;
            }
        }
        change.writes.push_back({file.place, *file.bytes, file.clears_read_only});
    }
    for (std::size_t i = 0; i < removals.size(); ++i) {
        removed[i] = CanRemove(*volume_, removals[i]);
        if (removed[i]) {
            change.removals.push_back(removals[i]);
        }
    }
    change.when = FatDateTimeNow();
    const FatChangeResult changed = ChangeFatFiles(*volume_, change);
    if (Failed(changed.result)) {
        removed.assign(removals.size(), false);
        commit.result = changed.result;
        commit.failed_file = IndexOfPlace(files, changed.path);
        return commit;
    }
    for (const FileToCommit& file : files) {
        commit.written.push_back({"", FindFatEntry(*volume_, file.place).entry.stamp});
    }
    return commit;
}

std::string FatImageDrive::HostText(std::string_view place) const {
    return volume_ == nullptr ? std::string() : FatHostText(*volume_, place);
}

FatOpenResult OpenImageDrive(DriveMapping& mapping, int partition) {
    const std::filesystem::path path = HostPathOfText(mapping.image);
    std::shared_ptr<FatImage> image = ImageOpenAlready(path);
    FatOpenResult opened;
    if (image == nullptr) {
        opened = OpenFatImage(image, path);
        if (Failed(opened)) {
            return opened;
        }
        KeepOpen(OpenImages(), image);
    }
    auto volume = std::make_shared<FatVolume>();
    FatOpenResult result = OpenFatVolume(*volume, image, partition);
    if (Failed(result)) {
        return result;
    }
    if (std::shared_ptr<FatVolume> open = VolumeOpenAlready(*volume); open != nullptr) {
        volume = std::move(open);
    } else {
        KeepOpen(OpenVolumes(), volume);
    }
    mapping.volume = volume;
    mapping.partition = volume->partition;
    mapping.file_system = FatTypeName(volume->geometry.type);
    mapping.read_only = mapping.read_only || image->read_only;
    result.note = opened.note;
    return result;
}

bool IsImageHeldElsewhere(const DriveMapping& mapping) {
    return mapping.volume != nullptr && mapping.volume->image->held_elsewhere;
}
