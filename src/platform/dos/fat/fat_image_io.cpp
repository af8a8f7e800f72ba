/*
 * Passes the FAT engine's requests on to the host's calls for one image file and its journal. The
 * object owns both handles and closes them when it is destroyed. FlushJournal works on the handle
 * that WriteJournal leaves open, so it has to come after it.
 */
#include "platform/dos/fat/fat_image_io.h"

#include <utility>

HostImageIo::HostImageIo(HostImageFile file)
    : file_(std::move(file)), journal_path_(HostJournalPathOf(file_.path)) {}

HostImageIo::~HostImageIo() {
    CloseHostJournal(journal_);
    CloseHostImage(file_);
}

HostFileResult HostImageIo::ReadImage(std::uint64_t offset, std::uint8_t* bytes, std::size_t count,
                                      std::size_t& done) {
    return ReadHostImageAt(file_, offset, bytes, count, done);
}

HostFileResult HostImageIo::WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                                       std::size_t count) {
    return WriteHostImageAt(file_, offset, bytes, count);
}

HostFileResult HostImageIo::FlushImage() {
    return FlushHostImage(file_);
}

FileStamp HostImageIo::ImageStamp() {
    return StatHostImage(file_).stamp;
}

HostFileResult HostImageIo::WriteJournal(const std::vector<std::uint8_t>& bytes) {
    CloseHostJournal(journal_);
    return WriteHostJournal(journal_, journal_path_, bytes);
}

HostFileResult HostImageIo::FlushJournal() {
    return FlushHostJournal(journal_);
}

HostFileResult HostImageIo::ReadJournal(std::vector<std::uint8_t>& bytes, bool& present) {
    return ReadHostJournal(journal_path_, bytes, present);
}

HostFileResult HostImageIo::RemoveJournal() {
    // The handle is closed first, as some hosts refuse to remove a file that is still open.
    CloseHostJournal(journal_);
    return RemoveHostJournal(journal_path_);
}
