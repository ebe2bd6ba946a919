// The constants of the short-run DES path (des_short_*.cpp), by output bit of the round function and by round
// key bit, from which each form lays out its own vectors at compile time.
//
// The round function holds its halves as the single-block path does (des_permutation.h, rotated left by one
// place).  Output bit i of f(R, K), P applied, comes from one S-box; lookup[i] holds in its bit x that output bit
// for S-box input x, so a look-up is a selection of one bit inside a 64-bit constant by the six-bit input, never
// an address.  That input is R rotated right by offset[i], bits 5..0, XOR the round key's chunk for sbox[i].
//
// Included after the standard headers and before the including file's target region: everything here is
// compile-time data with internal linkage.
#pragma once

#include <cstdint>

#include "cipher/bitslice/des_bitslice.h"
#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {
namespace des_short {

struct round_tables {
    std::uint64_t lookup[32];  // output bit i for S-box input x, in bit x
    unsigned char offset[32];  // the right rotation that brings output bit i's S-box input down to bits 5..0
    unsigned char sbox[32];    // the S-box that feeds output bit i (0 = S-box 1)
    // Round r, S-box b, chunk bit c (0 least significant): the bit of the key, loaded as a little-endian word,
    // that it is.
    unsigned char key_bit[16][8][6];
};

constexpr round_tables make_round_tables() noexcept {
    round_tables t{};
    for (unsigned i = 0; i < 32; ++i) {
        for (unsigned b = 0; b < 8; ++b) {
            std::uint64_t column = 0;
            for (unsigned x = 0; x < 64; ++x)
                column |= std::uint64_t{(des_perm::rotl(des_sp.entry[b][x], 1) >> i) & 1u} << x;
            if (column == 0) continue;
            t.lookup[i] = column;
            t.sbox[i] = static_cast<unsigned char>(b);
            // S-box b's six input bits, most significant first, start 28 - 4b places up in the rotated half.
            t.offset[i] = static_cast<unsigned char>(28 - 4 * b);
        }
    }
    // The key word holds the standard's bit s at bit s ^ 7; the chunk of S-box b is round-key bits 6b .. 6b + 5,
    // the first one most significant.
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned c = 0; c < 6; ++c)
                t.key_bit[r][b][c] = static_cast<unsigned char>(bitslice::round_keys.key_bit[r][6 * b + 5 - c] ^ 7u);
    return t;
}

inline constexpr round_tables round = make_round_tables();

}  // namespace des_short
}  // namespace
}  // namespace brodix1d
