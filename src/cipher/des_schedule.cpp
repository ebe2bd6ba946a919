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

// The whole schedule is linear in the key bits: every round-key bit is one key bit.  So the sixteen round keys
// are the OR of eight table entries, one per key byte, each holding what that byte's seven key bits give to all
// sixteen round keys in des_request's layout (128 bytes).  Built at compile time by running PC-1, the rotations
// and PC-2 above on each single key bit.  Unlike the batch engine this path indexes tables by key bits; it
// serves CBC encryption, which is not constant-time.
struct schedule_table {
    std::uint32_t words[8][128][32];  // key byte q's bits 7..1 -> their bits of round keys 1..16 (2 words each)
};

constexpr void schedule_by_bits(const unsigned char *key, std::uint32_t *words) noexcept {
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    permuted_choice_1(key, c, d);
    for (unsigned round = 0; round < 16; ++round) {
        const unsigned shift = ((des_shift_mask >> round) & 1u) ? 2 : 1;
        c = rotate_half(c, shift);
        d = rotate_half(d, shift);
        const std::uint64_t k = round_key_of(c, d);
        words[2 * round] = static_cast<std::uint32_t>(k);
        words[2 * round + 1] = static_cast<std::uint32_t>(k >> 32);
    }
}

constexpr schedule_table make_schedule_table() noexcept {
    schedule_table t{};
    for (unsigned q = 0; q < 8; ++q) {
        // One key bit at a time (bit 7 - r of byte q), then every value of the seven bits as the OR of its bits.
        std::uint32_t single[7][32] = {};
        for (unsigned r = 0; r < 7; ++r) {
            unsigned char key[8] = {};
            key[q] = static_cast<unsigned char>(0x80u >> r);
            schedule_by_bits(key, single[r]);
        }
        for (unsigned v = 0; v < 128; ++v)
            for (unsigned r = 0; r < 7; ++r)
                if ((v >> (6 - r)) & 1u)
                    for (unsigned w = 0; w < 32; ++w) t.words[q][v][w] |= single[r][w];
    }
    return t;
}

constexpr schedule_table table = make_schedule_table();

}  // namespace

void des_schedule(des_request &req) noexcept {
    // Straight into the request (no copy of the round keys elsewhere), the entries chosen before any is read.
    const std::uint32_t *e[8];
    for (unsigned q = 0; q < 8; ++q) e[q] = table.words[q][req.key[q] >> 1];
    std::uint32_t *k = &req.subkeys[0][0];
    for (unsigned w = 0; w < 32; ++w)
        k[w] = ((e[0][w] | e[1][w]) | (e[2][w] | e[3][w])) | ((e[4][w] | e[5][w]) | (e[6][w] | e[7][w]));
}

}  // namespace brodix1d
