#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/host/file_stamp.h"
#include "platform/host/host_files.h"
#include "platform/host/host_image_file.h"

// What the FAT engine asks of the host for one image file and its journal. The host's
// own calls stand behind it (HostImageIo); tests put a fault between, and the fuzz
// target an image in memory.
struct FatImageIo {
    virtual ~FatImageIo() = default;
    // Fewer bytes than asked for is no failure here: the caller judges the image's end.
    virtual HostFileResult ReadImage(std::uint64_t offset, std::uint8_t* bytes, std::size_t count,
                                     std::size_t& done) = 0;
    virtual HostFileResult WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                                      std::size_t count) = 0;
    virtual HostFileResult FlushImage() = 0;
    // The image as it stands now; the stamp moves whenever anything writes it.
    virtual FileStamp ImageStamp() = 0;
    virtual HostFileResult WriteJournal(const std::vector<std::uint8_t>& bytes) = 0;
    // The journal flushed with its folder: from here on it outlives a crash.
    virtual HostFileResult FlushJournal() = 0;
    virtual HostFileResult ReadJournal(std::vector<std::uint8_t>& bytes, bool& present) = 0;
    // Removed, with its folder flushed: the commit point of a change.
    virtual HostFileResult RemoveJournal() = 0;
};

// The host file of an image, opened and locked for the run, and its journal beside it.
class HostImageIo : public FatImageIo {
  public:
    explicit HostImageIo(HostImageFile file);
    ~HostImageIo() override;
    HostImageIo(const HostImageIo&) = delete;
    HostImageIo& operator=(const HostImageIo&) = delete;

    HostFileResult ReadImage(std::uint64_t offset, std::uint8_t* bytes, std::size_t count,
                             std::size_t& done) override;
    HostFileResult WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                              std::size_t count) override;
    HostFileResult FlushImage() override;
    FileStamp ImageStamp() override;
    HostFileResult WriteJournal(const std::vector<std::uint8_t>& bytes) override;
    HostFileResult FlushJournal() override;
    HostFileResult ReadJournal(std::vector<std::uint8_t>& bytes, bool& present) override;
    HostFileResult RemoveJournal() override;

  private:
    HostImageFile file_;
    std::filesystem::path journal_path_;
    HostJournalFile journal_;
};
