#include "fat/faulty_image_io.h"

#include <cstdlib>

#include "platform/host/host_image_file.h"

namespace {

HostFileResult InjectedFailure(HostStep step) {
    return {kDosFirstDeviceError + 12, step, "a fault injected by the test"};
}

}  // namespace

bool FaultyImageIo::FaultHere(const char* step, const std::uint8_t* bytes, std::size_t count,
                              std::uint64_t offset, bool to_journal) {
    const int point = points_++;
    steps_.emplace_back(step);
    if (point != plan_.at || plan_.kind == FaultKind::kNone) {
        return false;
    }
    if (plan_.kind == FaultKind::kCrash) {
        std::_Exit(kCrashStatus);
    }
    if (plan_.kind == FaultKind::kTornCrash) {
        if (bytes != nullptr && count > 1) {
            if (to_journal) {
                inner_->WriteJournal(std::vector<std::uint8_t>(bytes, bytes + count / 2));
            } else {
                inner_->WriteImage(offset, bytes, count / 2);
                inner_->FlushImage();
            }
        }
        std::_Exit(kCrashStatus);
    }
    return true;
}

HostFileResult FaultyImageIo::ReadImage(std::uint64_t offset, std::uint8_t* bytes,
                                        std::size_t count, std::size_t& done) {
    const HostFileResult read = inner_->ReadImage(offset, bytes, count, done);
    bytes_read_ += done;
    return read;
}

HostFileResult FaultyImageIo::WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                                         std::size_t count) {
    if (FaultHere("write image", bytes, count, offset, false)) {
        return InjectedFailure(HostStep::kWrite);
    }
    bytes_written_ += count;
    return inner_->WriteImage(offset, bytes, count);
}

HostFileResult FaultyImageIo::FlushImage() {
    if (FaultHere("flush image", nullptr, 0, 0, false)) {
        return InjectedFailure(HostStep::kFlush);
    }
    return inner_->FlushImage();
}

FileStamp FaultyImageIo::ImageStamp() {
    return inner_->ImageStamp();
}

HostFileResult FaultyImageIo::WriteJournal(const std::vector<std::uint8_t>& bytes) {
    if (FaultHere("write journal", bytes.data(), bytes.size(), 0, true)) {
        return InjectedFailure(HostStep::kWrite);
    }
    return inner_->WriteJournal(bytes);
}

HostFileResult FaultyImageIo::FlushJournal() {
    if (FaultHere("flush journal", nullptr, 0, 0, true)) {
        return InjectedFailure(HostStep::kFlush);
    }
    return inner_->FlushJournal();
}

HostFileResult FaultyImageIo::ReadJournal(std::vector<std::uint8_t>& bytes, bool& present) {
    return inner_->ReadJournal(bytes, present);
}

HostFileResult FaultyImageIo::RemoveJournal() {
    if (FaultHere("remove journal", nullptr, 0, 0, true)) {
        return InjectedFailure(HostStep::kWrite);
    }
    return inner_->RemoveJournal();
}

OpenedImage OpenWithFault(const std::filesystem::path& path, FaultPlan plan) {
    OpenedImage opened;
    HostImageFile file;
    const HostFileResult host = OpenHostImage(file, path);
    if (Failed(host)) {
        opened.result.refusal = FatRefusal::kHostFailure;
        opened.result.host = host;
        return opened;
    }
    const bool read_only = file.read_only;
    const bool held = file.held_elsewhere;
    auto io = std::make_unique<FaultyImageIo>(std::make_unique<HostImageIo>(std::move(file)), plan);
    opened.io = io.get();
    opened.result = OpenFatImageOn(opened.image, path, std::move(io), read_only, held);
    return opened;
}
