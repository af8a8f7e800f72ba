#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/dos/dos_view.h"
#include "platform/dos/drive_backend.h"

// The listings read so far of one drive, by the place of the folder ("\KEL"); a place
// is found without making a string of it.
using DriveListings = std::map<std::string, FolderListing, std::less<>>;

// The listings read so far, by drive letter.
struct FolderListings {
    std::map<char, DriveListings> drives;
};

// While it lives, the view reads each folder at most once and answers every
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
