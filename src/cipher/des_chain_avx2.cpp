// The AVX2 chain form: one block's round, each S-box output bit selected from its 64-bit truth table
// (des_short_tables.h) by a variable shift, four output bits to a vector.  The construction runs where Valgrind
// can check it (tests/ct).
//
// A round, for a half R: R in both halves of every 64-bit lane; vector k (of four lanes), lane q serves output bit
// 4k + q: a variable right shift by the lane's offset brings its S-box input to bits 5..0; 63 minus (those bits ^
// the chunk), one and-not and one XOR, is the left shift that moves the truth table's selected bit to the sign,
// and movemask reads the four signs.  Variable shifts and movemask take no time by their operands.
//
// The round keys: every round-key bit is one key bit, so a byte shuffle brings to each chunk byte the key byte
// that holds its bit, a compare tests the bit, and the result sets the chunk bit (indices fixed at compile time).
#include "cipher/des_chain.h"

#if BRODIX1D_DES_CHAIN_AVX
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

#include "cipher/des_chain_driver.h"

namespace brodix1d {
namespace {
namespace des_chain {

using des_short::round;

struct avx2_tables {
    std::uint64_t lookup[32];   // lane 4k + q: truth table of output bit 4k + q
    std::uint64_t offset[32];   // and its offset
    unsigned char pick[8][16];  // vector k: byte q = the S-box of output bit 4k + q (a byte shuffle)
    // Chunk bit c of the round keys' bytes 32v .. 32v + 31 (round r's chunk b in byte 8r + b): the key byte that
    // holds its key bit, and that bit.
    unsigned char key_byte[6][4][32];
    unsigned char key_bit[6][4][32];
};

constexpr avx2_tables make_avx2_tables() noexcept {
    avx2_tables t{};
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

alignas(32) constexpr avx2_tables avx2_table = make_avx2_tables();

struct avx2_form {
    // Round r's chunks, spread for vector k: lane q holds the chunk of output bit 4k + q's S-box.
    struct keys {
        __m256i chunk[16][8];
    };

    static __m256i load(const void *p) noexcept { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }

    static void schedule(const unsigned char *key, keys &ks) noexcept {
        std::uint64_t k;
        std::memcpy(&k, key, 8);
        // The key in both halves of each 128-bit lane, for byte shuffles; each chunk bit is its key byte's bit,
        // tested by a compare that yields all ones or none.
        const __m256i kv = _mm256_set1_epi64x(static_cast<long long>(k));
        __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
#pragma GCC unroll 6
        for (unsigned c = 0; c < 6; ++c) {
            const __m256i place = _mm256_set1_epi8(static_cast<char>(1u << c));
#pragma GCC unroll 4
            for (unsigned v = 0; v < 4; ++v) {
                const __m256i bit = load(avx2_table.key_bit[c][v]);
                const __m256i set = _mm256_cmpeq_epi8(
                    _mm256_and_si256(_mm256_shuffle_epi8(kv, load(avx2_table.key_byte[c][v])), bit), bit);
                acc[v] = _mm256_or_si256(acc[v], _mm256_and_si256(set, place));
            }
        }
        alignas(32) std::uint64_t rk[16];
#pragma GCC unroll 4
        for (unsigned v = 0; v < 4; ++v) _mm256_store_si256(reinterpret_cast<__m256i *>(rk + 4 * v), acc[v]);
        for (unsigned i = 0; i < 16; ++i) {
            const __m128i chunks = _mm_cvtsi64_si128(static_cast<long long>(rk[i]));
#pragma GCC unroll 8
            for (unsigned v = 0; v < 8; ++v)
                ks.chunk[i][v] = _mm256_cvtepu8_epi64(
                    _mm_shuffle_epi8(chunks, _mm_loadu_si128(reinterpret_cast<const __m128i *>(avx2_table.pick[v]))));
        }
        secure_wipe(rk, sizeof rk);
    }

    static void encrypt(const keys &ks, std::uint32_t &l, std::uint32_t &r) noexcept {
        const __m256i six = _mm256_set1_epi64x(63);
        __m256i lookup[8], offset[8];
#pragma GCC unroll 8
        for (unsigned k = 0; k < 8; ++k) {
            lookup[k] = load(avx2_table.lookup + 4 * k);
            offset[k] = load(avx2_table.offset + 4 * k);
        }
        std::uint32_t a = l, b = r;
        for (unsigned i = 0; i < 16; ++i) {
            const __m256i half = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{b} << 32 | b));
            std::uint32_t f[8];
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k) {
                const __m256i y =
                    _mm256_xor_si256(_mm256_andnot_si256(_mm256_srlv_epi64(half, offset[k]), six), ks.chunk[i][k]);
                f[k] =
                    static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(lookup[k], y))))
                    << (4 * k);
            }
            const std::uint32_t t = a ^ (((f[0] | f[1]) | (f[2] | f[3])) | ((f[4] | f[5]) | (f[6] | f[7])));
            a = b;
            b = t;
        }
        l = a;
        r = b;
    }
};

}  // namespace des_chain
}  // namespace

void des_chain_forms::cbc_encrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                       std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::avx2_form>(key, iv, p, n);
}

}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
