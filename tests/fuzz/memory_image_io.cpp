/*
 * Serves reads and writes of a sparse image byte by byte, finding each byte by sector number and
 * offset in the sector. Both stop at the image's end and still report success; a read tells
 * through done how far it got.
 */
#include "memory_image_io.h"

HostFileResult MemoryImageIo::ReadImage(std::uint64_t offset, std::uint8_t* bytes,
                                        std::size_t count, std::size_t& done) {
    done = 0;
    while (done < count && offset + done < size_) {
        const std::uint64_t at = offset + done;
        const auto found = sectors_.find(at / kSectorBytes);
        bytes[done] = found == sectors_.end() ? 0 : found->second[at % kSectorBytes];
        ++done;
    }
    return {};
}

HostFileResult MemoryImageIo::WriteImage(std::uint64_t offset, const std::uint8_t* bytes,
                                         std::size_t count) {
    ++writes_;
    for (std::size_t i = 0; i < count && offset + i < size_; ++i) {
        const std::uint64_t at = offset + i;
        // A sector not yet in the map is created here, value-initialised, before its byte is set.
        sectors_[at / kSectorBytes][at % kSectorBytes] = bytes[i];
    }
    return {};
}
