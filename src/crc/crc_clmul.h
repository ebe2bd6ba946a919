// Carry-less multiplication engines for the plain CRC register, on processors that have them.
//
// Blocks of 16 bytes are folded forward with the constants x^k mod P (built at compile time), which keeps the
// data congruent modulo the generator, until one block is left; that block and the bytes after it go through
// the compile-time table set of the variant.  The result is the same register that byte-wise table steps give.
// Three widths of vector: 128-bit blocks (PCLMULQDQ), 256-bit and 512-bit vectors (VPCLMULQDQ with AVX2 or
// AVX-512); each wider engine folds with VEX/EVEX-encoded instructions only.  The 32-bit x86 builds have the
// 128-bit engine alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cpu_features.h"

namespace brodix1d::crc_clmul {

// The vector widths, in order of preference.
enum class width : int { v128 = 1, v256 = 2, v512 = 3 };

// Runs shorter than this take the table path.
inline constexpr std::size_t min_bytes = 16;

// True when this build has the engine of that width.
bool built(width w) noexcept;

// The processor features the engine of that width needs.
platform::cpu_feature_set needs(width w) noexcept;

// True when this build has the engine and the processor and the system can run it, less the features switched
// off (platform::cpu_features_switch_off) at the time of the call.
bool available(width w) noexcept;

// The plain CRC register after n (>= min_bytes) bytes at p from register r, by the engine of width w or a
// narrower one for the parts too short for it; with complement_first, as if bytes 0 and 1 were complemented.
// Only call when available(w).
std::uint16_t update16(width w, const unsigned char *p, std::size_t n, std::uint16_t r, bool msb_first,
                       bool complement_first) noexcept;
std::uint32_t update32(width w, const unsigned char *p, std::size_t n, std::uint32_t r, bool msb_first,
                       bool complement_first) noexcept;

}  // namespace brodix1d::crc_clmul
