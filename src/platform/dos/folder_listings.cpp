#include "platform/dos/folder_listings.h"

// Within an operation that keeps listings already, its listings serve.
KeptFolderListings::KeptFolderListings(DosView& view) : view_(view), outer_(view.listings) {
    if (outer_ == nullptr) {
        view_.listings = &listings_;
    }
}

KeptFolderListings::~KeptFolderListings() {
    view_.listings = outer_;
}

void ForgetFolderListings(const DosView& view) {
    if (view.listings != nullptr) {
        view.listings->drives.clear();
    }
}
