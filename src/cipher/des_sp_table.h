// The S-boxes combined with P: for S-box b and 6-bit input x, the bits that the S-box output sets in the round
// function's 32-bit output.  Built at compile time from des_sbox and des_p, and read only at compile time: the
// paths build from it the per-output-bit constants that their rounds select bits from (des_scalar_round.h,
// des_short_tables.h).  Indexing it at run time by a key- or data-dependent input would leak through the cache.
#pragma once

#include <cstdint>

#include "cipher/des_tables.h"

namespace brodix1d {

struct des_sp_table {
    std::uint32_t entry[8][64];
};

constexpr des_sp_table make_des_sp_table() noexcept {
    des_sp_table t{};
    for (unsigned b = 0; b < 8; ++b) {
        for (unsigned x = 0; x < 64; ++x) {
            const unsigned out = des_sbox_out(b, x);
            std::uint32_t f = 0;
            for (unsigned i = 0; i < 4; ++i) {
                if ((out >> i) & 1u) f |= std::uint32_t{1} << des_p[4 * b + i];
            }
            t.entry[b][x] = f;
        }
    }
    return t;
}

inline constexpr des_sp_table des_sp = make_des_sp_table();

}  // namespace brodix1d
