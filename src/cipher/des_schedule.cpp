#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_tables.h"

namespace brodix1d {
namespace {

constexpr std::uint32_t half_mask = 0x0FFFFFFFu;

// PC-1: spreads the 56 non-parity key bits over the two 28-bit halves.  Key bit i = 7 * q + r is bit 7 - r of
// key byte q; positions count from the least significant bit, bit 27 holding the first bit of a half.
constexpr void permuted_choice_1(const unsigned char *key, std::uint32_t &c, std::uint32_t &d) noexcept {
    c = 0;
    d = 0;
    for (unsigned q = 0; q < 8; ++q) {
        for (unsigned r = 0; r < 7; ++r) {
            const std::uint32_t bit = (key[q] >> (7 - r)) & 1u;
            if (r < 3) {
                c |= bit << (20 - 8 * r + q);  // r = 0: 20 + q, 1: 12 + q, 2: 4 + q
            } else if (r == 3) {
                if (q >= 4) {
                    c |= bit << (q - 4);
                } else {
                    d |= bit << q;
                }
            } else {
                d |= bit << (4 + 8 * (r - 4) + q);  // r = 4: 4 + q, 5: 12 + q, 6: 20 + q
            }
        }
    }
}

constexpr std::uint32_t rotate_half(std::uint32_t h, unsigned n) noexcept {
    return ((h << n) | (h >> (28 - n))) & half_mask;
}

// Six bits of a half through six PC-2 position entries; the first position is the most significant bit.
constexpr std::uint32_t gather_group(std::uint32_t half, const std::uint8_t *positions) noexcept {
    std::uint32_t g = 0;
    for (unsigned k = 0; k < 6; ++k) g = (g << 1) | ((half >> positions[k]) & 1u);
    return g;
}

// The round key of two halves, both words in one: the first word in the low 32 bits, the second in the high.
constexpr std::uint64_t round_key_of(std::uint32_t c, std::uint32_t d) noexcept {
    std::uint32_t group[8] = {};
    for (unsigned g = 0; g < 4; ++g) {
        group[g] = gather_group(c, des_pc2_c + 6 * g);
        group[4 + g] = gather_group(d, des_pc2_d + 6 * g);
    }
    // Groups 1, 3, 5, 7 (indices 0, 2, 4, 6) in the first word, 2, 4, 6, 8 in the second.
    const std::uint32_t first = group[0] << 24 | group[2] << 16 | group[4] << 8 | group[6];
    const std::uint32_t second = group[1] << 24 | group[3] << 16 | group[5] << 8 | group[7];
    return std::uint64_t{second} << 32 | first;
}

// Both permuted choices are linear in the bits, so they are computed a chunk at a time: PC-1 by the seven key
// bits of each byte, PC-2 by seven bits of a half.  Unlike the batch engine this path indexes tables by key
// bits; it serves CBC encryption, which is not constant-time.
struct schedule_tables {
    std::uint32_t pc1_c[8][128];  // key byte q's bits 7..1 -> their bits of the first half
    std::uint32_t pc1_d[8][128];  // ... and of the second half
    std::uint64_t pc2_c[4][128];  // bits 7k .. 7k + 6 of the first half -> their bits of the round key
    std::uint64_t pc2_d[4][128];  // ... of the second half
};

constexpr schedule_tables make_schedule_tables() noexcept {
    schedule_tables t{};
    for (unsigned v = 0; v < 128; ++v) {
        for (unsigned q = 0; q < 8; ++q) {
            unsigned char key[8] = {};
            key[q] = static_cast<unsigned char>(v << 1);
            permuted_choice_1(key, t.pc1_c[q][v], t.pc1_d[q][v]);
        }
        for (unsigned k = 0; k < 4; ++k) {
            t.pc2_c[k][v] = round_key_of(v << (7 * k), 0);
            t.pc2_d[k][v] = round_key_of(0, v << (7 * k));
        }
    }
    return t;
}

constexpr schedule_tables tables = make_schedule_tables();

}  // namespace

void des_schedule(des_request &req) noexcept {
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    for (unsigned q = 0; q < 8; ++q) {
        c |= tables.pc1_c[q][req.key[q] >> 1];
        d |= tables.pc1_d[q][req.key[q] >> 1];
    }
    for (unsigned round = 0; round < 16; ++round) {
        const unsigned shift = ((des_shift_mask >> round) & 1u) ? 2 : 1;
        c = rotate_half(c, shift);
        d = rotate_half(d, shift);
        std::uint64_t k = 0;
        for (unsigned chunk = 0; chunk < 4; ++chunk)
            k |= tables.pc2_c[chunk][(c >> (7 * chunk)) & 0x7F] | tables.pc2_d[chunk][(d >> (7 * chunk)) & 0x7F];
        req.subkeys[round][0] = static_cast<std::uint32_t>(k);
        req.subkeys[round][1] = static_cast<std::uint32_t>(k >> 32);
    }
}

}  // namespace brodix1d
