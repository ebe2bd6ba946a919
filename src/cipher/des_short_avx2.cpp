// The short-run DES path on AVX2: the same round constants as the AVX-512 form (des_short_tables.h), with the
// operations AVX2 has, so that the construction also runs where Valgrind can check it (tests/ct).  Up to eight
// blocks at a time, their chains interleaved; no table in memory is indexed and no branch depends on the key,
// the data or the chaining value.
//
// A round, for a half R: R in both halves of every 64-bit lane; vector k (eight of four lanes), lane q serves
// output bit 4k + q: a variable right shift by the lane's offset brings its S-box input to bits 5..0; 63 minus
// (those bits ^ the chunk), one and-not and one XOR, is the left shift that moves the constant's selected bit to
// the sign, and movemask reads the four signs.  Variable shifts and movemask take no time by their operands.
//
// The round keys: every round-key bit is one key bit, so the chunks are the XOR over the 64 key bits of what each
// bit contributes (a compile-time table read whole for every key), each contribution masked by its bit.
#include "cipher/des_lanes.h"

#if BRODIX1D_DES_AVX2
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "cipher/des_short_driver.h"

namespace brodix1d {
namespace {
namespace des_short {

struct avx2_tables {
    std::uint64_t lookup[32];          // lane 4k + q: lookup of output bit 4k + q
    std::uint64_t offset[32];          // and its offset
    unsigned char pick[8][16];         // vector k: byte q = the S-box of output bit 4k + q (a byte shuffle)
    unsigned char contrib[64][16][8];  // key bit w: the bits it sets in round r's chunk b, in byte [r][b]
};

constexpr avx2_tables make_avx2_tables() noexcept {
    avx2_tables t{};
    for (unsigned i = 0; i < 32; ++i) {
        t.lookup[i] = round.lookup[i];
        t.offset[i] = round.offset[i];
    }
    for (unsigned k = 0; k < 8; ++k)
        for (unsigned q = 0; q < 16; ++q) t.pick[k][q] = q < 4 ? round.sbox[4 * k + q] : 0x80;  // 0x80: zero
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned c = 0; c < 6; ++c)
                t.contrib[round.key_bit[r][b][c]][r][b] |= static_cast<unsigned char>(1u << c);
    return t;
}

alignas(32) constexpr avx2_tables avx2_table = make_avx2_tables();

struct avx2_form {
    static __m256i load(const void *p) noexcept { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }

    static void schedule(const unsigned char *key, std::uint64_t *rk) noexcept {
        std::uint64_t k;
        std::memcpy(&k, key, 8);
        __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
        for (unsigned w = 0; w < 64; ++w) {
            const __m256i bit = _mm256_set1_epi64x(-static_cast<long long>((k >> w) & 1u));
#pragma GCC unroll 4
            for (unsigned v = 0; v < 4; ++v)
                acc[v] = _mm256_xor_si256(acc[v], _mm256_and_si256(bit, load(&avx2_table.contrib[w][4 * v][0])));
        }
#pragma GCC unroll 4
        for (unsigned v = 0; v < 4; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i *>(rk + 4 * v), acc[v]);
    }

    template <bool Encrypt, unsigned N>
    static void rounds(const std::uint64_t *rk, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) noexcept {
        const __m256i six = _mm256_set1_epi64x(63);
        __m256i lookup[8], offset[8];
#pragma GCC unroll 8
        for (unsigned k = 0; k < 8; ++k) {
            lookup[k] = load(avx2_table.lookup + 4 * k);
            offset[k] = load(avx2_table.offset + 4 * k);
        }
        for (unsigned i = 0; i < 16; ++i) {
            // One 64-bit load into the low lane: the same instruction on 32-bit and 64-bit targets.
            const __m128i chunks = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rk + (Encrypt ? i : 15 - i)));
            __m256i key[8];
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k)
                key[k] = _mm256_cvtepu8_epi64(
                    _mm_shuffle_epi8(chunks, _mm_loadu_si128(reinterpret_cast<const __m128i *>(avx2_table.pick[k]))));
#pragma GCC unroll 8
            for (unsigned j = 0; j < N; ++j) {
                const __m256i half = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{r[j]} << 32 | r[j]));
                std::uint32_t t = l[j];
#pragma GCC unroll 8
                for (unsigned k = 0; k < 8; ++k) {
                    const __m256i y =
                        _mm256_xor_si256(_mm256_andnot_si256(_mm256_srlv_epi64(half, offset[k]), six), key[k]);
                    t ^= static_cast<std::uint32_t>(
                             _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(lookup[k], y))))
                         << (4 * k);
                }
                l[j] = r[j];
                r[j] = t;
            }
        }
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d

BRODIX1D_DES_SHORT_ENTRY_POINTS(avx2_short, avx2_form)

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
