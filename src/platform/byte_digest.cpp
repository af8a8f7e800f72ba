/*
 * Hashes a stream in eight-byte words. Incoming bytes first complete the word left in pending,
 * whole words then go straight from the input, and the remainder waits in pending for the next
 * call. Reading the value pads that remainder in a copy, so the running digest can still be added
 * to.
 */
#include "platform/byte_digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kDigestPrime = 0x100000001b3;
constexpr std::size_t kDigestWord = sizeof(ByteDigest{}.pending);

void MixWord(ByteDigest& digest, const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, kDigestWord);
    digest.value = std::rotl((digest.value ^ word) * kDigestPrime, 29);
}

}  // namespace

void AddToDigest(ByteDigest& digest, const std::uint8_t* bytes, std::size_t size) {
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (size == 0) {
        return;
    }
    std::size_t at = 0;
    if (digest.pending_count > 0) {
        // With 5 bytes pending and 10 arriving, 3 complete the word and the other 7 become the new
        // pending bytes.
        at = std::min(size, kDigestWord - digest.pending_count);
        std::memcpy(digest.pending + digest.pending_count, bytes, at);
        digest.pending_count += at;
        if (digest.pending_count < kDigestWord) {
            return;
        }
        MixWord(digest, digest.pending);
        digest.pending_count = 0;
    }
    for (; at + kDigestWord <= size; at += kDigestWord) {
        MixWord(digest, bytes + at);
    }
    if (at < size) {
        std::memcpy(digest.pending, bytes + at, size - at);
        digest.pending_count = size - at;
    }
}

std::uint64_t DigestValue(ByteDigest digest) {
    if (digest.pending_count > 0) {
        // Bytes past pending_count may be left from an earlier word, so they are cleared before
        // mixing.
        std::fill(digest.pending + digest.pending_count, digest.pending + kDigestWord, 0);
        MixWord(digest, digest.pending);
    }
    return digest.value;
}

std::uint64_t DigestOf(const std::uint8_t* bytes, std::size_t size) {
    ByteDigest digest;
    AddToDigest(digest, bytes, size);
    return DigestValue(digest);
}

std::uint64_t DigestOf(const std::vector<std::uint8_t>& bytes) {
    return DigestOf(bytes.data(), bytes.size());
}

bool StartsAsDigested(const std::vector<std::uint8_t>& bytes, std::uint64_t length,
                      std::uint64_t digest, bool to_end) {
    // The size test comes first: it keeps the digest from reading past the end.
    return bytes.size() >= length &&
           DigestOf(bytes.data(), static_cast<std::size_t>(length)) == digest &&
           (!to_end || bytes.size() == length);
}
