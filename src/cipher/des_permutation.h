// The initial and final permutations of a block as the single-block path holds it: two 32-bit halves, built by
// transposing the block's 8x8 bit matrix (shifts and masks only, no look-up: constant-time).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace brodix1d::des_perm {

constexpr std::uint32_t rotl(std::uint32_t v, unsigned n) noexcept { return (v << n) | (v >> (32 - n)); }
constexpr std::uint32_t rotr(std::uint32_t v, unsigned n) noexcept { return (v >> n) | (v << (32 - n)); }

// Transposes the 8x8 bit matrix whose row b is byte b (bit 8b + n of the word): afterwards byte n holds bit n of
// every former byte b in its bit b.  The transposition is its own inverse.
constexpr std::uint64_t transpose_bits(std::uint64_t x) noexcept {
    std::uint64_t t = ((x >> 7) ^ x) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = ((x >> 14) ^ x) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = ((x >> 28) ^ x) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

constexpr std::uint32_t byte_of(std::uint64_t x, unsigned n) noexcept {
    return static_cast<std::uint32_t>(x >> (8 * n)) & 0xFFu;
}

// IP on the block loaded as a little-endian word: byte n of the transposed word gathers bit n of the eight block
// bytes, byte 7's bit most significant.
constexpr void initial_permutation(std::uint64_t x, std::uint32_t &l, std::uint32_t &r) noexcept {
    const std::uint64_t g = transpose_bits(x);
    l = byte_of(g, 6) << 24 | byte_of(g, 4) << 16 | byte_of(g, 2) << 8 | byte_of(g, 0);
    r = byte_of(g, 7) << 24 | byte_of(g, 5) << 16 | byte_of(g, 3) << 8 | byte_of(g, 1);
}

// The block as a little-endian word: one load where the machine is little-endian.
inline std::uint64_t load_block(const unsigned char *block) noexcept {
    std::uint64_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&x, block, 8);
    } else {
        for (unsigned i = 0; i < 8; ++i) x |= std::uint64_t{block[i]} << (8 * i);
    }
    return x;
}

inline void store_block(std::uint64_t y, unsigned char *block) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(block, &y, 8);
    } else {
        for (unsigned i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(y >> (8 * i));
    }
}

inline void initial_permutation(const unsigned char *block, std::uint32_t &l, std::uint32_t &r) noexcept {
    initial_permutation(load_block(block), l, r);
}

// IP^-1 on the preoutput R16 L16, as the block's little-endian word: output byte n holds, from its most
// significant bit down, bit n of L's byte 3, R's byte 3, L's byte 2, R's byte 2, L's byte 1, R's byte 1, L's byte 0
// and R's byte 0.
constexpr std::uint64_t final_permutation(std::uint32_t l, std::uint32_t r) noexcept {
    // Byte k of a half to byte 2k of a word, by halves then bytes.
    auto spread_bytes = [](std::uint32_t h) {
        std::uint64_t t = h;
        t = (t | t << 16) & 0x0000FFFF0000FFFFull;
        return (t | t << 8) & 0x00FF00FF00FF00FFull;
    };
    return transpose_bits(spread_bytes(l) << 8 | spread_bytes(r));
}

inline void final_permutation(std::uint32_t l, std::uint32_t r, unsigned char *block) noexcept {
    store_block(final_permutation(l, r), block);
}

}  // namespace brodix1d::des_perm
