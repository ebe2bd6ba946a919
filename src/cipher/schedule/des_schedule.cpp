#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_tables.h"
#include "cipher/schedule/des_schedule_x86.h"
#include "cipher/secure_wipe.h"
#include "platform/cpu_features.h"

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

// Every round-key bit is one key bit, so the sixteen round keys are the OR, over the 56 key bits that are not
// parity bits, of what each bit gives to all sixteen round keys in des_request's layout (32 words), masked by the
// bit.  The contributions are built at compile time by running PC-1, the rotations and PC-2 above on each single
// key bit, and every one of them is read for every key: no address and no branch depends on the key.
struct schedule_table {
    std::uint32_t words[8][7][32];  // key byte q's bit 7 - r -> its bits of round keys 1..16 (2 words each)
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
        for (unsigned r = 0; r < 7; ++r) {
            unsigned char key[8] = {};
            key[q] = static_cast<unsigned char>(0x80u >> r);
            schedule_by_bits(key, t.words[q][r]);
        }
    }
    return t;
}

constexpr schedule_table table = make_schedule_table();

}  // namespace

void des_schedule_portable(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept {
    std::uint32_t k[32] = {};
    for (unsigned q = 0; q < 8; ++q) {
        for (unsigned r = 0; r < 7; ++r) {
            const std::uint32_t mask = 0u - ((static_cast<std::uint32_t>(key[q]) >> (7 - r)) & 1u);
            for (unsigned w = 0; w < 32; ++w) k[w] |= table.words[q][r][w] & mask;
        }
    }
    for (unsigned w = 0; w < 32; ++w) subkeys[w / 2][w % 2] = k[w];
    secure_wipe(k, sizeof k);
}

void des_schedule(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept {
#if BRODIX1D_DES_SCHEDULE_SSSE3
    if (platform::cpu_has(platform::cpu_feature::ssse3)) {
        des_schedule_ssse3(key, subkeys);
        return;
    }
#endif
    des_schedule_portable(key, subkeys);
}

void des_schedule(des_request &req) noexcept { des_schedule(req.key, req.subkeys); }

}  // namespace brodix1d
