// The AVX2 round shared by the short-run path (des_short_avx2.cpp) and the CBC encryption chain
// (des_chain_avx2.cpp), on the round constants of des_short_tables.h.  Included by both inside their AVX2 target
// regions, after des_short_tables.h; internal linkage.
//
// The round keys: every round-key bit is one key bit, so a byte shuffle brings to each chunk byte the key byte
// that holds its bit, a compare tests the bit, and the result sets the chunk bit (indices fixed at compile time).
//
// A round, for a half R: R in both halves of every 64-bit lane; vector k (of four lanes), lane q serves output bit
// 4k + q: a variable right shift by the lane's offset brings its S-box input to bits 5..0; 63 minus (those bits ^
// the chunk), one and-not and one XOR, is the left shift that moves the truth table's selected bit to the sign,
// and movemask reads the four signs.  Variable shifts, shuffles of the key and movemask take no time by their
// operands.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace brodix1d {
namespace {
namespace des_avx2 {

using des_short::round;

struct tables {
    std::uint64_t lookup[32];   // lane 4k + q: truth table of output bit 4k + q
    std::uint64_t offset[32];   // and its offset
    unsigned char pick[8][16];  // vector k: byte q = the S-box of output bit 4k + q (a byte shuffle)
    // Chunk bit c of the round keys' bytes 32v .. 32v + 31 (round r's chunk b in byte 8r + b): the key byte that
    // holds its key bit, and that bit.
    unsigned char key_byte[6][4][32];
    unsigned char key_bit[6][4][32];
};

constexpr tables make_tables() noexcept {
    tables t{};
    for (unsigned i = 0; i < 32; ++i) {
        t.lookup[i] = round.lookup[i];
        t.offset[i] = round.offset[i];
    }
    for (unsigned k = 0; k < 8; ++k)
        for (unsigned q = 0; q < 16; ++q) t.pick[k][q] = q < 4 ? round.sbox[4 * k + q] : 0x80;  // 0x80: zero
    for (unsigned c = 0; c < 6; ++c) {
        for (unsigned v = 0; v < 4; ++v) {
            for (unsigned j = 0; j < 32; ++j) {
                const unsigned r = (32 * v + j) / 8, b = j % 8;
                const unsigned w = round.key_bit[r][b][c];  // bit of the key loaded as a little-endian word
                t.key_byte[c][v][j] = static_cast<unsigned char>(w / 8);
                t.key_bit[c][v][j] = static_cast<unsigned char>(1u << (w % 8));
            }
        }
    }
    return t;
}

alignas(32) inline constexpr tables table = make_tables();

inline __m256i load(const void *p) noexcept { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }

// The sixteen round keys' S-box chunks: chunk b of round r in byte b of rk[r].
inline void round_keys(const unsigned char *key, std::uint64_t *rk) noexcept {
    // The key in both halves of each 128-bit lane, for the byte shuffles.
    const __m256i kv = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(key)));
    __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
#pragma GCC unroll 6
    for (unsigned c = 0; c < 6; ++c) {
        const __m256i place = _mm256_set1_epi8(static_cast<char>(1u << c));
#pragma GCC unroll 4
        for (unsigned v = 0; v < 4; ++v) {
            const __m256i bit = load(table.key_bit[c][v]);
            const __m256i set =
                _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(kv, load(table.key_byte[c][v])), bit), bit);
            acc[v] = _mm256_or_si256(acc[v], _mm256_and_si256(set, place));
        }
    }
#pragma GCC unroll 4
    for (unsigned v = 0; v < 4; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i *>(rk + 4 * v), acc[v]);
}

// One round's chunks laid out for the eight vectors: lane q of vector k holds the chunk of output bit 4k + q's
// S-box.
inline void round_key_vectors(const std::uint64_t *rk, __m256i (&key)[8]) noexcept {
    // One 64-bit load into the low lane: the same instruction on 32-bit and 64-bit targets.
    const __m128i chunks = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rk));
#pragma GCC unroll 8
    for (unsigned k = 0; k < 8; ++k)
        key[k] = _mm256_cvtepu8_epi64(
            _mm_shuffle_epi8(chunks, _mm_loadu_si128(reinterpret_cast<const __m128i *>(table.pick[k]))));
}

// The round's constants, loaded once for many rounds.
struct constants {
    __m256i lookup[8];
    __m256i offset[8];
    __m256i six;
};

inline void load_constants(constants &k) noexcept {
#pragma GCC unroll 8
    for (unsigned v = 0; v < 8; ++v) {
        k.lookup[v] = load(table.lookup + 4 * v);
        k.offset[v] = load(table.offset + 4 * v);
    }
    k.six = _mm256_set1_epi64x(63);
}

// f(R, K) on R rotated left by one, its result rotated likewise.
inline std::uint32_t round_function(const constants &k, const __m256i (&key)[8], std::uint32_t r) noexcept {
    const __m256i half = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{r} << 32 | r));
    std::uint32_t f[8];
#pragma GCC unroll 8
    for (unsigned v = 0; v < 8; ++v) {
        const __m256i y = _mm256_xor_si256(_mm256_andnot_si256(_mm256_srlv_epi64(half, k.offset[v]), k.six), key[v]);
        f[v] = static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(k.lookup[v], y))))
               << (4 * v);
    }
    return ((f[0] | f[1]) | (f[2] | f[3])) | ((f[4] | f[5]) | (f[6] | f[7]));
}

}  // namespace des_avx2
}  // namespace
}  // namespace brodix1d
