// The key schedule with SSSE3 byte shuffles, in des_request's layout (des_engine.h), for x86 processors that have
// them.  Every round-key bit is one key bit: a byte shuffle brings to each round-key byte the key byte that holds
// its bit, an AND and a compare test the bit, and the result sets the bit (indices and bits fixed at compile
// time).  Six bits a byte, sixteen bytes a vector, eight vectors: 48 shuffles in place of the 56 masked passes
// over all sixteen round keys of the portable schedule.  The key is shuffled, never used as an index: constant-
// time.
#include "cipher/schedule/des_schedule_x86.h"

#if BRODIX1D_DES_SCHEDULE_SSSE3
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "cipher/des_short_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

namespace brodix1d {
namespace {

// Round-key byte 8r + 4w + j (word w of round r, little-endian): S-box 6 - 2j (w = 0) or 7 - 2j (w = 1).  For its
// bit c: the key byte (of the key loaded as a little-endian word) that holds the key bit, and that bit.
struct schedule_bytes {
    unsigned char key_byte[6][128];
    unsigned char key_bit[6][128];
};

constexpr schedule_bytes make_schedule_bytes() noexcept {
    schedule_bytes t{};
    for (unsigned at = 0; at < 128; ++at) {
        const unsigned r = at / 8, w = (at / 4) % 2, j = at % 4;
        const unsigned b = w == 0 ? 6 - 2 * j : 7 - 2 * j;
        for (unsigned c = 0; c < 6; ++c) {
            const unsigned bit = des_short::round.key_bit[r][b][c];
            t.key_byte[c][at] = static_cast<unsigned char>(bit / 8);
            t.key_bit[c][at] = static_cast<unsigned char>(1u << (bit % 8));
        }
    }
    return t;
}

alignas(16) constexpr schedule_bytes schedule_table = make_schedule_bytes();

inline __m128i load(const void *p) noexcept { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }

}  // namespace

void des_schedule_ssse3(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept {
    const __m128i kv = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(key));
    auto *out = reinterpret_cast<unsigned char *>(subkeys);
#pragma GCC unroll 8
    for (unsigned v = 0; v < 8; ++v) {
        __m128i acc = _mm_setzero_si128();
#pragma GCC unroll 6
        for (unsigned c = 0; c < 6; ++c) {
            const __m128i bit = load(schedule_table.key_bit[c] + 16 * v);
            const __m128i set = _mm_cmpeq_epi8(
                _mm_and_si128(_mm_shuffle_epi8(kv, load(schedule_table.key_byte[c] + 16 * v)), bit), bit);
            acc = _mm_or_si128(acc, _mm_and_si128(set, _mm_set1_epi8(static_cast<char>(1u << c))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * v), acc);
    }
}

}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
