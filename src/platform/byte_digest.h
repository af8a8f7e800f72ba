#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A digest of bytes taken eight at a time, as they stand from the start, so that it is
// the same however the reads cut them. Each step is a bijection of the digest, so a single
// word changed always changes it; a length is compared besides.
struct ByteDigest {
    std::uint64_t value = 0xcbf29ce484222325;
    std::uint8_t pending[8] = {};
    std::size_t pending_count = 0;
};

void AddToDigest(ByteDigest& digest, const std::uint8_t* bytes, std::size_t size);
// The last bytes short of a word count as a word filled with zeros.
std::uint64_t DigestValue(ByteDigest digest);
std::uint64_t DigestOf(const std::uint8_t* bytes, std::size_t size);
std::uint64_t DigestOf(const std::vector<std::uint8_t>& bytes);

// True when bytes begin with the length bytes whose digest this is and, when to_end (the
// read of them met the file's end), hold nothing more.
bool StartsAsDigested(const std::vector<std::uint8_t>& bytes, std::uint64_t length,
                      std::uint64_t digest, bool to_end);
