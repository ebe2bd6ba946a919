// Carry-less multiplication engine for long runs of the table-driven calculator, on processors that have it.
//
// Blocks of 16 bytes are folded forward with the constants x^k mod P, which keeps the data congruent modulo the
// generator, until one block is left; that block and the bytes after it go through the table set.  The result is
// the same register that byte-wise table steps give.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::crc_clmul {

// Runs shorter than this take the table path.
inline constexpr std::size_t min_bytes = 256;

// True when the processor has carry-less multiplication (checked once).
bool available() noexcept;

// The plain CRC register after n (>= min_bytes) bytes at p from register r; `set` is the table set of the same
// width and bit order (table 0 is the byte table).  Only call when available().
std::uint16_t update16(const std::uint16_t *set, const unsigned char *p, std::size_t n, std::uint16_t r,
                       bool msb_first) noexcept;
std::uint32_t update32(const std::uint32_t *set, const unsigned char *p, std::size_t n, std::uint32_t r,
                       bool msb_first) noexcept;

}  // namespace brodix1d::crc_clmul
