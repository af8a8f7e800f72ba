#include "platform/dos/dos_path.h"

#include <optional>
#include <string_view>

#include "platform/dos/dos_text.h"
#include "platform/dos/folder_listings.h"
#include "platform/host/host_files.h"

namespace {

constexpr std::string_view kCharactersOutsideNames = "\"*+,/:;<=>?[\\]| ";
constexpr std::size_t kBaseNameLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool IsNameCharacter(char c) {
    return static_cast<unsigned char>(c) >= 32 &&
           kCharactersOutsideNames.find(c) == std::string_view::npos;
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

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCaseLetter(a[i]) != UpperCaseLetter(b[i])) {
            return false;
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
bool IsBetterMatch(const DosEntryName& candidate, const DosEntryName* best,
                   const std::string& name) {
    if (best == nullptr || candidate.dos_name == name) {
        return true;
    }
    return best->dos_name != name && candidate.dos_name < best->dos_name;
}

bool IsOfKind(const std::filesystem::path& path, DosEntryKind wanted) {
    const HostEntryKind kind = StatHostEntry(path).kind;
    return wanted == DosEntryKind::kFolder ? kind == HostEntryKind::kFolder
                                           : kind == HostEntryKind::kFile;
}

FolderListing ReadFolderListing(const std::filesystem::path& folder) {
    HostFolderNames host = ListHostFolder(folder);
    FolderListing listing;
    listing.is_folder = host.is_folder;
    for (std::filesystem::path& host_name : host.names) {
        std::optional<std::string> dos_name = DosNameOfHostName(host_name);
        if (dos_name && IsValidDosName(*dos_name)) {
            listing.entries.push_back({std::move(*dos_name), std::move(host_name)});
        }
    }
    return listing;
}

// The listing that the view keeps for the folder, read now when it keeps none; else
// the folder read afresh into unkept.
const FolderListing& ListingOf(const DosView& view, const std::filesystem::path& folder,
                               FolderListing& unkept) {
    if (view.listings == nullptr) {
        unkept = ReadFolderListing(folder);
        return unkept;
    }
    const auto [kept, is_new] = view.listings->folders.try_emplace(folder.string());
    if (is_new) {
        kept->second = ReadFolderListing(folder);
    }
    return kept->second;
}

// The host name in folder that the DOS name stands for, or an empty path. Host names
// that are no DOS names are not part of the view. Where names differ only in case, an
// entry of the kind wanted wins, so that a file KEL does not hide a folder kel.
std::filesystem::path FindDosEntry(const std::filesystem::path& folder,
                                   const FolderListing& listing, const std::string& name,
                                   DosEntryKind wanted) {
    std::vector<const DosEntryName*> matches;
    for (const DosEntryName& entry : listing.entries) {
        if (EqualIgnoringCase(entry.dos_name, name)) {
            matches.push_back(&entry);
        }
    }
    const DosEntryName* best = nullptr;
    const DosEntryName* best_of_kind = nullptr;
    for (const DosEntryName* match : matches) {
        if (IsBetterMatch(*match, best, name)) {
            best = match;
        }
        if (wanted != DosEntryKind::kAny && matches.size() > 1 &&
            IsOfKind(folder / match->host_name, wanted) &&
            IsBetterMatch(*match, best_of_kind, name)) {
            best_of_kind = match;
        }
    }
    const DosEntryName* found = best_of_kind != nullptr ? best_of_kind : best;
    return found != nullptr ? found->host_name : std::filesystem::path();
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
    if ((name.empty() || name.front() != '\\') && drive != nullptr) {
        AppendDosNames(parts.names, drive->current_directory);
    }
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

HostLocation LocateDosPath(const DosView& view, std::string_view dos_path, DosEntryKind wanted) {
    const DosPathParts parts = SplitDosPath(view, dos_path);
    const DosDrive* drive = MappedDriveOf(view, parts.drive);
    if (drive == nullptr) {
        return {DosLookup::kDriveMissing, {}};
    }
    std::filesystem::path folder = DriveRoot(*drive);
    FolderListing unkept;
    const FolderListing* listing = &ListingOf(view, folder, unkept);
    if (!listing->is_folder) {
        return {DosLookup::kDriveMissing, {}};
    }
    for (std::size_t i = 0; i + 1 < parts.names.size(); ++i) {
        const std::filesystem::path entry =
            FindDosEntry(folder, *listing, parts.names[i], DosEntryKind::kFolder);
        if (entry.empty()) {
            return {DosLookup::kFolderMissing, {}};
        }
        folder /= entry;
        listing = &ListingOf(view, folder, unkept);
        if (!listing->is_folder) {
            return {DosLookup::kFolderMissing, {}};
        }
    }
    if (parts.names.empty()) {
        return {DosLookup::kFound, folder};
    }
    const std::string& last = parts.names.back();
    if (!IsValidDosName(last)) {
        return {DosLookup::kInvalidName, {}};
    }
    const std::filesystem::path entry = FindDosEntry(folder, *listing, last, wanted);
    if (entry.empty()) {
        return {DosLookup::kMissing, folder / HostNameOfDosName(last)};
    }
    return {DosLookup::kFound, folder / entry};
}
