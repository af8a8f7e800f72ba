/*
 * Turns the old sectors of a change into one block of bytes and back, and restores an image from
 * them. The layout is a header with magic, image size and record count, then the records, then a
 * checksum over all before it. Two records take 20 + 2 * 520 + 8 = 1068 bytes.
 */
#include "platform/dos/fat/fat_journal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'F', 'A', 'T', 'J', '1'};
constexpr std::size_t kHeaderBytes = 8 + 8 + 4;
constexpr std::size_t kRecordBytes = 8 + kSectorBytes;
constexpr std::size_t kChecksumBytes = 8;

std::uint64_t ChecksumOf(const std::uint8_t* bytes, std::size_t count) {
    // This is 64-bit FNV-1a, which finds torn writes but is no protection against deliberate
    // changes.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::vector<std::uint8_t> EncodeJournal(const std::vector<JournalRecord>& records,
                                        std::uint64_t image_size) {
    std::vector<std::uint8_t> bytes(kHeaderBytes + records.size() * kRecordBytes + kChecksumBytes);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    PutLe64(&bytes[8], image_size);
    PutLe32(&bytes[16], static_cast<std::uint32_t>(records.size()));
    std::size_t at = kHeaderBytes;
    for (const JournalRecord& record : records) {
        PutLe64(&bytes[at], record.offset);
        std::memcpy(&bytes[at + 8], record.bytes.data(), kSectorBytes);
        at += kRecordBytes;
    }
    PutLe64(&bytes[at], ChecksumOf(bytes.data(), at));
    return bytes;
}

JournalReading DecodeJournal(const std::vector<std::uint8_t>& bytes, std::uint64_t image_size,
                             std::vector<JournalRecord>& records) {
    records.clear();
    if (bytes.size() < kHeaderBytes + kChecksumBytes ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return JournalReading::kTorn;
    }
    const std::uint64_t count = Le32(&bytes[16]);
    const std::size_t end = bytes.size() - kChecksumBytes;
    // The count must match the length exactly before any record is read; it is held in 64 bits, so
    // the product cannot wrap.
    if (end != kHeaderBytes + count * kRecordBytes ||
        Le64(&bytes[end]) != ChecksumOf(bytes.data(), end)) {
        return JournalReading::kTorn;
    }
    if (Le64(&bytes[8]) != image_size) {
        return JournalReading::kOtherImage;
    }
    for (std::size_t at = kHeaderBytes; at < end; at += kRecordBytes) {
        JournalRecord record;
        record.offset = Le64(&bytes[at]);
        // Subtracting keeps a huge offset from wrapping round. In an image of 1024 bytes, offset
        // 600 leaves 424, too few for a sector.
        if (record.offset > image_size || image_size - record.offset < kSectorBytes) {
            records.clear();
            return JournalReading::kOtherImage;
        }
        std::memcpy(record.bytes.data(), &bytes[at + 8], kSectorBytes);
        records.push_back(record);
    }
    return JournalReading::kWhole;
}

HostFileResult PutBackFromJournal(FatImageIo& io, const std::vector<JournalRecord>& records) {
    // The records hold fixed offsets and old contents, so a run that broke off can simply be
    // repeated from the start.
    for (const JournalRecord& record : records) {
        const HostFileResult written =
            io.WriteImage(record.offset, record.bytes.data(), record.bytes.size());
        if (Failed(written)) {
            return written;
        }
    }
    return io.FlushImage();
}
