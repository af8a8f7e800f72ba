#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos_view.h"

// One entry of a host folder that is a DOS name.
struct DosEntryName {
    std::string dos_name;
    std::filesystem::path host_name;
};

// What the view read of one host folder: whether it is a folder, and its entries that
// are DOS names, in the host's order.
struct FolderListing {
    bool is_folder = false;
    std::vector<DosEntryName> entries;
};

// The listings read so far, by host path of the folder.
struct FolderListings {
    std::map<std::string, FolderListing> folders;
};

// While it lives, the view reads each host folder at most once and answers every
// lookup from what it read; each change made through the view forgets every listing.
// Keep listings for one operation that nothing else changes folders during, such as
// finding and loading the installation, never across the user's typing.
class KeptFolderListings {
  public:
    explicit KeptFolderListings(DosView& view);
    ~KeptFolderListings();
    KeptFolderListings(const KeptFolderListings&) = delete;
    KeptFolderListings& operator=(const KeptFolderListings&) = delete;

  private:
    DosView& view_;
    FolderListings* outer_;
    FolderListings listings_;
};

// Called by every change made through the view: a name made, replaced or removed.
void ForgetFolderListings(const DosView& view);
