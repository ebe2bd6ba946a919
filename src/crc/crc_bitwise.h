// The eight bit-by-bit CRC functions and the two tables that pick one by crc_type.  They are the reference for
// every CRC value of the library: the table-driven calculator must give the same results.
#pragma once

#include <cstdint>

namespace brodix1d {

// Every function reads `count` bytes at `data`, starting from the register value `init`, and returns the CRC.
// They keep no state, cannot fail, and set their own function tag in the current diagnostic context on entry.
using crc16_function = std::uint16_t (*)(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept;
using crc32_function = std::uint32_t (*)(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept;

std::uint16_t crc16_msb(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept;      // A0002:0168
std::uint16_t crc16_msb_inv(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept;  // A0004:0110
std::uint16_t crc16_lsb(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept;      // A0002:0171
std::uint16_t crc16_lsb_inv(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept;  // A0002:0170
std::uint32_t crc32_msb(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept;      // A0002:0169
std::uint32_t crc32_msb_inv(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept;  // A0004:0111
std::uint32_t crc32_lsb(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept;      // A0002:0173
std::uint32_t crc32_lsb_inv(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept;  // A0002:0172

// Indexed by crc_type 0..3, unchecked: callers bring the type into range first.
extern const crc16_function crc16_by_type[4];
extern const crc32_function crc32_by_type[4];

}  // namespace brodix1d
