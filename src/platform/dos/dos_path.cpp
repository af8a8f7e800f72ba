#include "platform/dos/dos_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/dos/dos_text.h"
#include "platform/dos/folder_listings.h"

namespace {

constexpr std::string_view kCharactersOutsideNames = "\"*+,/:;<=>?[\\]| ";
constexpr std::size_t kBaseNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

// Every name of a large folder is tested, so the test is a look-up.
constexpr std::array<bool, 256> NameCharacters() {
    std::array<bool, 256> allowed{};
    for (std::size_t byte = 32; byte < allowed.size(); ++byte) {
        allowed[byte] =
            kCharactersOutsideNames.find(static_cast<char>(byte)) == std::string_view::npos;
    }
    return allowed;
}

constexpr std::array<bool, 256> kNameCharacters = NameCharacters();

bool IsNameCharacter(char c) {
    return kNameCharacters[static_cast<unsigned char>(c)];
}

bool IsNamePart(std::string_view part, std::size_t longest) {
    if (part.empty() || part.size() > longest) {
        return false;
    }
    for (char c : part) {
        if (!IsNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

using DosNameKey = std::array<char, kDosNameBytes>;

// A DOS name of a path, already in upper case, as the entries hold names; nothing for a
// name that no entry can hold.
std::optional<DosNameKey> KeyOf(const std::string& name) {
    if (name.size() > kDosNameBytes) {
        return std::nullopt;
    }
    DosNameKey key{};
    std::copy(name.begin(), name.end(), key.begin());
    return key;
}

// Every entry of a large folder is compared, and most differ in their first byte.
bool MatchesInAnyCase(const DosEntryName& entry, const DosNameKey& key) {
    for (std::size_t i = 0; i < kDosNameBytes; ++i) {
        if (UpperCaseLetter(entry.name[i]) != key[i]) {
            return false;
        }
        if (key[i] == '\0') {
            return true;
        }
    }
    return true;
}

}  // namespace

void AppendDosNames(std::vector<std::string>& names, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\\');
        const std::string_view name = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
            continue;
        }
        names.push_back(UpperCaseAscii(name));
    }
}

namespace {

// The better of two entries for one DOS name: the name in the same case, else the
// first in byte order, so that the choice does not hang on the folder's order.
bool IsBetterMatch(std::string_view candidate, const DosEntryName* best, const std::string& name) {
    if (best == nullptr || candidate == name) {
        return true;
    }
    const std::string_view best_name = NameOf(*best);
    return best_name != name && candidate < best_name;
}

// The kind that a listing gave; none where it could not tell, and the drive is asked.
std::optional<HostEntryKind> ListedHostKind(ListedKind kind) {
    switch (kind) {
        case ListedKind::kFile:
            return HostEntryKind::kFile;
        case ListedKind::kFolder:
            return HostEntryKind::kFolder;
        case ListedKind::kOther:
            return HostEntryKind::kOther;
        case ListedKind::kUnknown:
            break;
    }
    return std::nullopt;
}

bool IsOfKind(const DosDrive& drive, std::string_view folder, const DosEntryName& entry,
              DosEntryKind wanted) {
    const std::optional<HostEntryKind> listed = ListedHostKind(entry.kind);
    const HostEntryKind kind =
        listed ? *listed : drive.backend->StatusOf(PlaceWithin(folder, NameOf(entry))).kind;
    return wanted == DosEntryKind::kFolder ? kind == HostEntryKind::kFolder
                                           : kind == HostEntryKind::kFile;
}

// The listing that the view keeps for the folder, read now when it keeps none; else
// the folder read afresh into unkept.
// A folder that shows what a save cut short left is put right first, and read again, so
// that nothing is found or loaded from a half-saved installation.
FolderListing ListFolderRepaired(const DosView& view, const DosDrive& drive,
                                 const std::string& folder) {
    FolderListing listing = drive.backend->ListFolder(folder);
    if (listing.save_cut_short) {
        const bool may_write = !view.leaves_cut_short_saves && !drive.mapping.read_only;
        drive.backend->RepairFolder(folder, may_write);
        if (may_write) {
            listing = drive.backend->ListFolder(folder);
        }
    }
    return listing;
}

const FolderListing& ListingOf(const DosView& view, const DosDrive& drive,
                               const std::string& folder, std::optional<FolderListing>& unkept) {
    if (view.listings == nullptr) {
        unkept = ListFolderRepaired(view, drive, folder);
        return *unkept;
    }
    std::string key = std::string(1, drive.mapping.letter) + folder;
    const auto kept = view.listings->folders.find(key);
    if (kept != view.listings->folders.end()) {
        return kept->second;
    }
    // Read first, then moved in: no empty listing is made only to be assigned over.
    FolderListing listing = ListFolderRepaired(view, drive, folder);
    return view.listings->folders.emplace(std::move(key), std::move(listing)).first->second;
}

// The entry in the folder that the DOS name stands for, or nullptr. Names that are no
// DOS names are not part of the view. Where names differ only in case, an entry of the
// kind wanted wins, so that a file KEL does not hide a folder kel.
const DosEntryName* FindDosEntry(const DosDrive& drive, std::string_view folder,
                                 const FolderListing& listing, const std::string& name,
                                 DosEntryKind wanted) {
    const std::optional<DosNameKey> key = KeyOf(name);
    if (!key) {
        return nullptr;
    }
    const DosEntryName* best = nullptr;
    std::size_t matches = 0;
    for (const DosEntryName& entry : listing.entries) {
        if (MatchesInAnyCase(entry, *key)) {
            ++matches;
            if (IsBetterMatch(NameOf(entry), best, name)) {
                best = &entry;
            }
        }
    }
    if (matches < 2 || wanted == DosEntryKind::kAny) {
        return best;
    }
    // Names that differ only in case: the kind is asked of each, in a second pass.
    const DosEntryName* best_of_kind = nullptr;
    for (const DosEntryName& entry : listing.entries) {
        if (MatchesInAnyCase(entry, *key) && IsOfKind(drive, folder, entry, wanted) &&
            IsBetterMatch(NameOf(entry), best_of_kind, name)) {
            best_of_kind = &entry;
        }
    }
    return best_of_kind != nullptr ? best_of_kind : best;
}

}  // namespace

bool IsValidDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return IsNamePart(name, kBaseNameLength);
    }
    return IsNamePart(name.substr(0, dot), kBaseNameLength) &&
           IsNamePart(name.substr(dot + 1), kExtensionLength) &&
           name.find('.', dot + 1) == std::string_view::npos;
}

const DosDrive* DriveOf(const DosView& view, char letter) {
    const char upper = UpperCaseLetter(letter);
    if (upper < 'A' || upper > 'Z') {
        return nullptr;
    }
    return &view.drives[static_cast<std::size_t>(upper - 'A')];
}

DosDrive* DriveOf(DosView& view, char letter) {
    return const_cast<DosDrive*>(DriveOf(static_cast<const DosView&>(view), letter));
}

const DosDrive* MappedDriveOf(const DosView& view, char letter) {
    const DosDrive* drive = DriveOf(view, letter);
    return drive != nullptr && drive->mapped ? drive : nullptr;
}

bool IsOnReadOnlyDrive(const DosView& view, std::string_view path) {
    const DosDrive* drive = MappedDriveOf(view, SplitDosPath(view, path).drive);
    return drive != nullptr && drive->mapping.read_only;
}

DosPathParts SplitDosPath(const DosView& view, std::string_view name) {
    DosPathParts parts;
    parts.drive = view.current_drive;
    if (name.size() >= 2 && name[1] == ':') {
        parts.drive = UpperCaseLetter(name[0]);
        name.remove_prefix(2);
    }
    const DosDrive* drive = DriveOf(view, parts.drive);
    const bool from_current = (name.empty() || name.front() != '\\') && drive != nullptr;
    const std::string_view current =
        from_current ? std::string_view(drive->current_directory) : std::string_view();
    // At most one name more than separators in each part: the vector grows once.
    parts.names.reserve(static_cast<std::size_t>(std::count(current.begin(), current.end(), '\\') +
                                                 std::count(name.begin(), name.end(), '\\') + 2));
    AppendDosNames(parts.names, current);
    AppendDosNames(parts.names, name);
    return parts;
}

std::string JoinDosPath(const DosPathParts& parts) {
    std::string path{parts.drive, ':'};
    for (const std::string& name : parts.names) {
        path += '\\';
        path += name;
    }
    if (parts.names.empty()) {
        path += '\\';
    }
    return path;
}

DosLocation LocateDosPath(const DosView& view, std::string_view dos_path, DosEntryKind wanted) {
    const DosPathParts parts = SplitDosPath(view, dos_path);
    const DosDrive* drive = MappedDriveOf(view, parts.drive);
    if (drive == nullptr) {
        return {};
    }
    std::string folder = "\\";
    std::optional<FolderListing> unkept;  // made only when the view keeps no listings
    const FolderListing* listing = &ListingOf(view, *drive, folder, unkept);
    if (!listing->is_folder) {
        return {};
    }
    for (std::size_t i = 0; i + 1 < parts.names.size(); ++i) {
        const DosEntryName* entry =
            FindDosEntry(*drive, folder, *listing, parts.names[i], DosEntryKind::kFolder);
        if (entry == nullptr) {
            return {DosLookup::kFolderMissing, nullptr, {}, ListedKind::kUnknown};
        }
        folder = PlaceWithin(folder, NameOf(*entry));
        listing = &ListingOf(view, *drive, folder, unkept);
        if (!listing->is_folder) {
            return {DosLookup::kFolderMissing, nullptr, {}, ListedKind::kUnknown};
        }
    }
    if (parts.names.empty()) {
        return {DosLookup::kFound, drive, folder, ListedKind::kFolder};
    }
    const std::string& last = parts.names.back();
    if (!IsValidDosName(last)) {
        return {DosLookup::kInvalidName, nullptr, {}, ListedKind::kUnknown};
    }
    const DosEntryName* entry = FindDosEntry(*drive, folder, *listing, last, wanted);
    if (entry == nullptr) {
        return {DosLookup::kMissing, drive, PlaceWithin(folder, last), ListedKind::kUnknown};
    }
    return {DosLookup::kFound, drive, PlaceWithin(folder, NameOf(*entry)), entry->kind};
}

HostEntryKind KindAt(const DosLocation& location) {
    if (location.lookup != DosLookup::kFound) {
        return HostEntryKind::kMissing;
    }
    const std::optional<HostEntryKind> listed = ListedHostKind(location.kind);
    return listed ? *listed : location.drive->backend->StatusOf(location.place).kind;
}

PlacedFile PlacedOf(const DosView& view, std::string_view path, const DosLocation& location) {
    const bool placed =
        location.lookup == DosLookup::kFound || location.lookup == DosLookup::kMissing;
    return {ExpandPath(view, path),
            placed ? location.drive->backend->HostText(location.place) : std::string()};
}

PlacedFile PlaceDosFile(const DosView& view, std::string_view path) {
    return PlacedOf(view, path, LocateDosPath(view, path, DosEntryKind::kFile));
}
