// The CRC variants: the type numbers and the generators of both widths in both bit orders.
#pragma once

#include <cstdint>

namespace brodix1d {

// crc_type: 0 most significant bit first, 1 the same inverted, 2 least significant bit first (reflected),
// 3 the same inverted.  The inverted variants complement the first two data bytes and the final register.
inline constexpr std::int32_t crc_msb = 0;
inline constexpr std::int32_t crc_msb_inv = 1;
inline constexpr std::int32_t crc_lsb = 2;
inline constexpr std::int32_t crc_lsb_inv = 3;

inline constexpr std::uint16_t crc16_poly_msb = 0x1021;
inline constexpr std::uint16_t crc16_poly_lsb = 0x8408;  // 0x1021 bit-reversed
inline constexpr std::uint32_t crc32_poly_msb = 0x04C11DB7;
inline constexpr std::uint32_t crc32_poly_lsb = 0xEDB88320;  // 0x04C11DB7 bit-reversed

// Number of leading data bytes that the inverted variants complement, at both widths.
inline constexpr std::uint32_t crc_inverted_bytes = 2;

}  // namespace brodix1d
