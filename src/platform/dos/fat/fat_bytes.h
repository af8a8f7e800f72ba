/*
 * Reads and writes fixed-width numbers byte by byte, so the result depends neither on the host's
 * byte order nor on alignment. The wider functions are mostly built from the narrower ones, and
 * none checks a length: the caller must have 2, 4 or 8 bytes there.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The little-endian numbers of the FAT structures, and the one sector size read.

inline constexpr std::size_t kSectorBytes = 512;
using Sector = std::array<std::uint8_t, kSectorBytes>;

inline std::uint16_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t Le32(const std::uint8_t* bytes) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline std::uint32_t Be32(const std::uint8_t* bytes) {
    return (static_cast<std::uint32_t>(bytes[0]) << 24) |
           (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

inline void PutLe16(std::uint8_t* bytes, std::uint32_t value) {
    // Bits above the low 16 are dropped: 0x12345 is stored as 45 23.
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline void PutLe32(std::uint8_t* bytes, std::uint32_t value) {
    PutLe16(bytes, value & 0xFFFF);
    PutLe16(bytes + 2, value >> 16);
}

inline void PutLe64(std::uint8_t* bytes, std::uint64_t value) {
    PutLe32(bytes, static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
    PutLe32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
}

inline std::uint64_t Le64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(Le32(bytes)) |
           (static_cast<std::uint64_t>(Le32(bytes + 4)) << 32);
}
