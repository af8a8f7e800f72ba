#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_image_io.h"

// An image held in memory, sector by sector: what is not there reads as zeros. Every write
// of the image is counted.
class MemoryImageIo : public FatImageIo {
  public:
    // writes counts every write of the image; it outlives the io.
    MemoryImageIo(std::uint64_t size, std::map<std::uint64_t, Sector> sectors, int& writes)
        : size_(size), sectors_(std::move(sectors)), writes_(writes) {}

    HostFileResult ReadImage(std::uint64_t offset, std::uint8_t* bytes, std::size_t count,
                             std::size_t& done) override;
    HostFileResult WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                              std::size_t count) override;
    HostFileResult FlushImage() override {
        return {};
    }
    FileStamp ImageStamp() override {
        return {1, 1, size_, writes_, 0};
    }
    HostFileResult WriteJournal(const std::vector<std::uint8_t>& bytes) override {
        journal_ = bytes;
        has_journal_ = true;
        return {};
    }
    HostFileResult FlushJournal() override {
        return {};
    }
    HostFileResult ReadJournal(std::vector<std::uint8_t>& bytes, bool& present) override {
        bytes = journal_;
        present = has_journal_;
        return {};
    }
    HostFileResult RemoveJournal() override {
        has_journal_ = false;
        return {};
    }

  private:
    std::uint64_t size_ = 0;
    std::map<std::uint64_t, Sector> sectors_;  // by sector number
    std::vector<std::uint8_t> journal_;
    bool has_journal_ = false;
    int& writes_;
};
