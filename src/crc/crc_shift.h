// The register after a run of zero bytes, by polynomial arithmetic: r * x^(8n) mod P, in time logarithmic in n.
// It puts the CRC of a message together from the CRCs of its parts, so that the parts can be computed apart:
// the plain register after A then B is after_zeros(register after A, length of B) ^ (register after B from 0).
#pragma once

#include <cstdint>

namespace brodix1d::crc_shift {

std::uint16_t after_zeros16(std::uint16_t r, std::uint64_t count, bool msb_first) noexcept;
std::uint32_t after_zeros32(std::uint32_t r, std::uint64_t count, bool msb_first) noexcept;

}  // namespace brodix1d::crc_shift
