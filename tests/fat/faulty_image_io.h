#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/fat/fat_image_io.h"
#include "platform/dos/fat/fat_volume.h"

// An image's io with a fault at one of its writes and flushes, of the image or of the
// journal, counted from 0 in the order the engine makes them.
enum class FaultKind {
    kNone,
    kFail,       // the call fails, having done nothing
    kCrash,      // the process ends at once, before the call
    kTornCrash,  // a write stores half its bytes, then the process ends at once
};

inline constexpr int kCrashStatus = 77;

struct FaultPlan {
    FaultKind kind = FaultKind::kNone;
    int at = -1;
};

class FaultyImageIo : public FatImageIo {
  public:
    FaultyImageIo(std::unique_ptr<FatImageIo> inner, FaultPlan plan)
        : inner_(std::move(inner)), plan_(plan) {}

    int points() const {
        return points_;
    }
    const std::vector<std::string>& steps() const {
        return steps_;
    }
    std::uint64_t bytes_read() const {
        return bytes_read_;
    }
    std::uint64_t bytes_written() const {
        return bytes_written_;
    }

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
    // True when this point is the one planned to fail; a crash never returns.
    bool FaultHere(const char* step, const std::uint8_t* bytes, std::size_t count,
                   std::uint64_t offset, bool to_journal);

    std::unique_ptr<FatImageIo> inner_;
    FaultPlan plan_;
    int points_ = 0;
    std::vector<std::string> steps_;
    std::uint64_t bytes_read_ = 0;
    std::uint64_t bytes_written_ = 0;
};

struct OpenedImage {
    FatOpenResult result;
    std::shared_ptr<FatImage> image;
    FaultyImageIo* io = nullptr;  // owned by the image
};

// Opens the image file as OpenFatImage does, with the fault between the engine and the host.
OpenedImage OpenWithFault(const std::filesystem::path& path, FaultPlan plan = {});
