#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_tables.h"

namespace brodix1d {
namespace {

constexpr std::uint32_t half_mask = 0x0FFFFFFFu;

// PC-1: spreads the 56 non-parity key bits over the two 28-bit halves.  Key bit i = 7 * q + r is bit 7 - r of
// key byte q; positions count from the least significant bit, bit 27 holding the first bit of a half.
void permuted_choice_1(const unsigned char *key, std::uint32_t &c, std::uint32_t &d) noexcept {
    c = 0;
    d = 0;
    for (unsigned q = 0; q < 8; ++q) {
        for (unsigned r = 0; r < 7; ++r) {
            const std::uint32_t bit = (key[q] >> (7 - r)) & 1u;
            switch (r) {
                case 0:
                    c |= bit << (20 + q);
                    break;
                case 1:
                    c |= bit << (12 + q);
                    break;
                case 2:
                    c |= bit << (4 + q);
                    break;
                case 3:
                    if (q >= 4) {
                        c |= bit << (q - 4);
                    } else {
                        d |= bit << q;
                    }
                    break;
                case 4:
                    d |= bit << (4 + q);
                    break;
                case 5:
                    d |= bit << (12 + q);
                    break;
                default:
                    d |= bit << (20 + q);
                    break;
            }
        }
    }
}

std::uint32_t rotate_half(std::uint32_t h, unsigned n) noexcept { return ((h << n) | (h >> (28 - n))) & half_mask; }

// Six bits of a half through four PC-2 position entries at a time; the first position is the most significant bit.
std::uint32_t gather_group(std::uint32_t half, const std::uint8_t *positions) noexcept {
    std::uint32_t g = 0;
    for (unsigned k = 0; k < 6; ++k) g = (g << 1) | ((half >> positions[k]) & 1u);
    return g;
}

}  // namespace

void des_schedule(des_request &req) noexcept {
    std::uint32_t c;
    std::uint32_t d;
    permuted_choice_1(req.key, c, d);
    for (unsigned round = 0; round < 16; ++round) {
        const unsigned shift = ((des_shift_mask >> round) & 1u) ? 2 : 1;
        c = rotate_half(c, shift);
        d = rotate_half(d, shift);
        std::uint32_t group[8];
        for (unsigned g = 0; g < 4; ++g) {
            group[g] = gather_group(c, des_pc2_c + 6 * g);
            group[4 + g] = gather_group(d, des_pc2_d + 6 * g);
        }
        // Groups 1, 3, 5, 7 (indices 0, 2, 4, 6) in the first word, 2, 4, 6, 8 in the second.
        req.subkeys[round][0] = group[0] << 24 | group[2] << 16 | group[4] << 8 | group[6];
        req.subkeys[round][1] = group[1] << 24 | group[3] << 16 | group[5] << 8 | group[7];
    }
}

}  // namespace brodix1d
