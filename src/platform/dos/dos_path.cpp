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
constexpr std::size_t kDrivePrefixLength = 2;  // "C:"
constexpr std::size_t kRootLength = 3;         // "C:\"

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
std::optional<DosNameKey> KeyOf(std::string_view name) {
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

std::string_view TakeDosName(std::string_view& text) {
    const std::size_t end = std::min(text.find('\\'), text.size());
    const std::string_view name(text.data(), end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return name;
}

namespace {

// The steps of a path of "\"-separated names: "." and empty names add nothing, ".." goes
// up one name, and every other name goes down into it.
template <typename Up, typename Down>
void WalkDosNames(std::string_view text, Up up, Down down) {
    while (!text.empty()) {
        const std::string_view name = TakeDosName(text);
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            up();
        } else {
            down(name);
        }
    }
}

}  // namespace

void AppendDosNames(std::vector<std::string>& names, std::string_view text) {
    WalkDosNames(
        text,
        [&] {
            if (!names.empty()) {
                names.pop_back();
            }
        },
        [&](std::string_view name) { names.push_back(UpperCaseAscii(name)); });
}

void AppendDosNames(std::string& path, std::string_view text) {
    WalkDosNames(
        text,
        [&] {
            // The drive's two characters stay, whatever they are.
            const std::size_t last = path.rfind('\\');
            if (last != std::string::npos && last >= kDrivePrefixLength) {
                path.erase(last);
            }
        },
        [&](std::string_view name) {
            path += '\\';
            const std::size_t start = path.size();
            path += name;
            std::transform(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(),
                           path.begin() + static_cast<std::ptrdiff_t>(start), UpperCaseLetter);
        });
}

bool NamesDrive(std::string_view path) {
    return path.size() >= kDrivePrefixLength && path[1] == ':';
}

namespace {

// The better of two entries for one DOS name: the name in the same case, else the
// first in byte order, so that the choice does not hang on the folder's order.
bool IsBetterMatch(const DosEntryName& entry, const DosEntryName* best, std::string_view name) {
    if (best == nullptr) {
        return true;
    }
    const std::string_view candidate = NameOf(entry);
    if (candidate == name) {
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
                                 std::string_view folder) {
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

const FolderListing& ListingOf(const DosView& view, const DosDrive& drive, std::string_view folder,
                               std::optional<FolderListing>& unkept) {
    if (view.listings == nullptr) {
        unkept = ListFolderRepaired(view, drive, folder);
        return *unkept;
    }
    DriveListings& listings = view.listings->drives[drive.mapping.letter];
    const auto kept = listings.find(folder);
    if (kept != listings.end()) {
        return kept->second;
    }
    // Read first, then moved in: no empty listing is made only to be assigned over.
    FolderListing listing = ListFolderRepaired(view, drive, folder);
    return listings.emplace(folder, std::move(listing)).first->second;
}

// The entry in the folder that the DOS name stands for, or nullptr. Names that are no
// DOS names are not part of the view. Where names differ only in case, an entry of the
// kind wanted wins, so that a file KEL does not hide a folder kel.
const DosEntryName* FindDosEntry(const DosDrive& drive, std::string_view folder,
                                 const FolderListing& listing, std::string_view name,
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
            if (IsBetterMatch(entry, best, name)) {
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
            IsBetterMatch(entry, best_of_kind, name)) {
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
    const DosDrive* drive = MappedDriveOf(view, DriveLetterOf(view, path));
    return drive != nullptr && drive->mapping.read_only;
}

char DriveLetterOf(const DosView& view, std::string_view path) {
    return NamesDrive(path) ? UpperCaseLetter(path[0]) : view.current_drive;
}

// Each name of a full path is one to look up, the last of them in its folder as wanted.
DosLocation LocateFullDosPath(const DosView& view, std::string_view full_path,
                              DosEntryKind wanted) {
    const DosDrive* drive = MappedDriveOf(view, full_path[0]);
    if (drive == nullptr) {
        return {};
    }
    std::string folder = "\\";
    std::optional<FolderListing> unkept;  // made only when the view keeps no listings
    const FolderListing* listing = &ListingOf(view, *drive, folder, unkept);
    if (!listing->is_folder) {
        return {};
    }
    std::string_view names = full_path.substr(kRootLength);
    if (names.empty()) {
        return {DosLookup::kFound, drive, folder, ListedKind::kFolder};
    }
    std::string_view name = TakeDosName(names);
    while (!names.empty()) {  // every name before the last is a folder on the way
        const DosEntryName* entry =
            FindDosEntry(*drive, folder, *listing, name, DosEntryKind::kFolder);
        if (entry == nullptr) {
            return {DosLookup::kFolderMissing, nullptr, {}, ListedKind::kUnknown};
        }
        EnterPlace(folder, NameOf(*entry));
        listing = &ListingOf(view, *drive, folder, unkept);
        if (!listing->is_folder) {
            return {DosLookup::kFolderMissing, nullptr, {}, ListedKind::kUnknown};
        }
        name = TakeDosName(names);
    }
    const std::string_view last = name;
    if (!IsValidDosName(last)) {
        return {DosLookup::kInvalidName, nullptr, {}, ListedKind::kUnknown};
    }
    const DosEntryName* entry = FindDosEntry(*drive, folder, *listing, last, wanted);
    if (entry == nullptr) {
        EnterPlace(folder, last);
        return {DosLookup::kMissing, drive, std::move(folder), ListedKind::kUnknown};
    }
    EnterPlace(folder, NameOf(*entry));
    return {DosLookup::kFound, drive, std::move(folder), entry->kind};
}

DosLocation LocateDosPath(const DosView& view, std::string_view dos_path, DosEntryKind wanted) {
    return LocateFullDosPath(view, ExpandPath(view, dos_path), wanted);
}

HostEntryKind KindAt(const DosLocation& location) {
    if (location.lookup != DosLookup::kFound) {
        return HostEntryKind::kMissing;
    }
    const std::optional<HostEntryKind> listed = ListedHostKind(location.kind);
    return listed ? *listed : location.drive->backend->StatusOf(location.place).kind;
}

namespace {

PlacedFile PlacedAt(std::string full_path, const DosLocation& location) {
    const bool placed =
        location.lookup == DosLookup::kFound || location.lookup == DosLookup::kMissing;
    return {std::move(full_path),
            placed ? location.drive->backend->HostText(location.place) : std::string()};
}

}  // namespace

PlacedFile PlacedOf(const DosView& view, std::string_view path, const DosLocation& location) {
    return PlacedAt(ExpandPath(view, path), location);
}

// The path is expanded once, for the lookup and for the file placed.
PlacedFile PlaceDosFile(const DosView& view, std::string_view path) {
    std::string full_path = ExpandPath(view, path);
    const DosLocation location = LocateFullDosPath(view, full_path, DosEntryKind::kFile);
    return PlacedAt(std::move(full_path), location);
}
