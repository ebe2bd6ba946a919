// The DES rounds in general registers without a table look-up: every S-box output bit is selected from a 64-bit
// constant (its truth table over the six input bits) by a rotation of the constant by the input, and masked into
// place.  Rotations and masks take the same time for every operand, and no address depends on the key or the
// data: constant-time on every target.
//
// The halves are held as des_permutation.h holds them (rotated left by one place); the round keys are laid out as
// des_schedule writes them (des_engine.h).  On 32-bit targets the constants are split into two 32-bit words and
// the input's sixth bit picks one of them by a mask: a 64-bit shift by a variable amount may compile to a branch
// there.
//
// Included by the single-block path (des_block.cpp) and by the scalar chain forms (des_chain_scalar.cpp), which
// may compile it for another instruction set; internal linkage.
#pragma once

#include <cstdint>

#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {
namespace des_scalar {

// 64-bit constants where the target has 64-bit registers; a build may ask for the 32-bit form anywhere (to check
// it where 32-bit programs cannot run) by defining BRODIX1D_DES_SCALAR_WIDE as 0.
#if !defined(BRODIX1D_DES_SCALAR_WIDE)
#if UINTPTR_MAX > 0xFFFFFFFFu
#define BRODIX1D_DES_SCALAR_WIDE 1
#else
#define BRODIX1D_DES_SCALAR_WIDE 0
#endif
#endif

// S-box b's four output bits, P applied and rotated left by one place as the halves are: output bit k sits at
// bit[k] of the round function's result, and truth[k] holds in its bit x that output bit for the input x, rotated
// left by the output bit's position, so that rotating it right by x brings the selected bit to that position.
struct sbox_truth {
    std::uint64_t truth[8][4];
    std::uint32_t bit[8][4];
    // The 32-bit form: the low and high words of truth, and their XOR.
    std::uint32_t low[8][4];
    std::uint32_t high_xor_low[8][4];
};

constexpr std::uint64_t rotl64(std::uint64_t v, unsigned n) noexcept {
    return (v << (n & 63u)) | (v >> ((64u - n) & 63u));
}

constexpr std::uint32_t rotl32(std::uint32_t v, unsigned n) noexcept {
    return (v << (n & 31u)) | (v >> ((32u - n) & 31u));
}

constexpr sbox_truth make_sbox_truth() noexcept {
    sbox_truth t{};
    for (unsigned b = 0; b < 8; ++b) {
        unsigned k = 0;
        for (unsigned pos = 0; pos < 32; ++pos) {
            std::uint64_t column = 0;
            for (unsigned x = 0; x < 64; ++x)
                column |= std::uint64_t{(des_perm::rotl(des_sp.entry[b][x], 1) >> pos) & 1u} << x;
            if (column == 0) continue;
            t.truth[b][k] = rotl64(column, pos);
            t.bit[b][k] = std::uint32_t{1} << pos;
            // In 32 bits: bit x & 31 of the word that x >> 5 names, rotated left by pos within 32 bits.
            const auto lo = static_cast<std::uint32_t>(column);
            const auto hi = static_cast<std::uint32_t>(column >> 32);
            t.low[b][k] = rotl32(lo, pos);
            t.high_xor_low[b][k] = rotl32(lo ^ hi, pos);
            ++k;
        }
    }
    return t;
}

inline constexpr sbox_truth truth = make_sbox_truth();

// Rotations by a variable amount written without a branch and without a shift by the full width, so that no
// optimization level turns them into a branch; optimizers make one rotate instruction of each.
inline std::uint64_t rotr64(std::uint64_t v, std::uint32_t n) noexcept { return (v >> n) | (v << ((64u - n) & 63u)); }
inline std::uint32_t rotr32(std::uint32_t v, std::uint32_t n) noexcept { return (v >> n) | (v << ((32u - n) & 31u)); }

// The four output bits of S-box b for the input byte x (bits 5..0 are the input), in place.
inline std::uint32_t sbox(unsigned b, std::uint32_t x) noexcept {
    x &= 63u;
#if BRODIX1D_DES_SCALAR_WIDE
    return static_cast<std::uint32_t>((rotr64(truth.truth[b][0], x) & truth.bit[b][0]) |
                                      (rotr64(truth.truth[b][1], x) & truth.bit[b][1])) |
           static_cast<std::uint32_t>((rotr64(truth.truth[b][2], x) & truth.bit[b][2]) |
                                      (rotr64(truth.truth[b][3], x) & truth.bit[b][3]));
#else
    const std::uint32_t high = 0u - (x >> 5);  // all ones when the bit is in the high word
    const std::uint32_t n = x & 31u;
    return ((rotr32(truth.low[b][0] ^ (truth.high_xor_low[b][0] & high), n) & truth.bit[b][0]) |
            (rotr32(truth.low[b][1] ^ (truth.high_xor_low[b][1] & high), n) & truth.bit[b][1])) |
           ((rotr32(truth.low[b][2] ^ (truth.high_xor_low[b][2] & high), n) & truth.bit[b][2]) |
            (rotr32(truth.low[b][3] ^ (truth.high_xor_low[b][3] & high), n) & truth.bit[b][3]));
#endif
}

// f(R, K) on R rotated left by one, its result rotated likewise.  The expansion is folded into one rotation: every
// S-box's six input bits sit at the bottom of a byte of A (S-boxes 1, 3, 5, 7) or of R (2, 4, 6, 8), where the
// pre-split round key meets them.
inline std::uint32_t round_function(std::uint32_t r, const std::uint32_t *key) noexcept {
    const std::uint32_t a = des_perm::rotr(r, 4) ^ key[0];
    const std::uint32_t b = r ^ key[1];
    return ((sbox(0, a >> 24) | sbox(2, a >> 16)) | (sbox(4, a >> 8) | sbox(6, a))) |
           ((sbox(1, b >> 24) | sbox(3, b >> 16)) | (sbox(5, b >> 8) | sbox(7, b)));
}

// Sixteen rounds on halves held rotated left by one, round keys 1 to 16 to encrypt, 16 down to 1 to decrypt.
// Two rounds per step, so the halves trade places without a copy: after each step l and r are again L and R.
template <bool Encrypt>
inline void rounds(const std::uint32_t (*subkeys)[2], std::uint32_t &l, std::uint32_t &r) noexcept {
    for (int i = 0; i < 16; i += 2) {
        l ^= round_function(r, subkeys[Encrypt ? i : 15 - i]);
        r ^= round_function(l, subkeys[Encrypt ? i + 1 : 14 - i]);
    }
}

}  // namespace des_scalar
}  // namespace
}  // namespace brodix1d
