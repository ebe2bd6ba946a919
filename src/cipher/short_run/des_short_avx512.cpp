// The short-run DES path on AVX-512 (F, VL, BW, VBMI, BITALG) with BMI2: up to eight blocks at a time, each
// block's sixteen rounds one after the other, the chains of the blocks interleaved so that they overlap.  No
// table in memory is indexed and no branch depends on the key, the data or the chaining value.
//
// A round, for a half R (des_short_tables.h): one multishift (vpmultishiftqb) cuts from R, held in both halves of
// every 64-bit lane, the six-bit S-box input of each of the 32 output bits, into byte k of lane q for output bit
// 4q + k; one XOR adds the round key's chunks laid out alike.  Four bit shuffles (vpshufbitqmb), one per k, each
// select in lane q the bit of output bit 4q + k's constant that the input names, into mask bit 8q + k; the four
// masks OR into one, and pext packs its nibbles into f.  None of these take time by their operands.
//
// The round keys: every round-key bit is one key bit, so one bit shuffle a round gathers the round's 48 key
// bits straight from the key (indices fixed at compile time), the S-box chunks in bytes 0..7.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_AVX512
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/chain/des_chain.h"
#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"

// Everything from here on is compiled for the instruction set of this path; the headers above are not, so shared
// code picks up no instruction that only this path may run.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg,bmi2")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "cipher/short_run/des_short_driver.h"

namespace brodix1d {
namespace {
namespace des_short {

// The round's constants laid out for 512-bit vectors: vector k, lane q serves output bit 4q + k.
struct avx512_tables {
    std::uint64_t lookup[4][8];       // vector k, lane q: lookup of output bit 4q + k
    unsigned char offset[64];         // byte 8q + k: the offset of output bit 4q + k
    unsigned char chunk[64];          // byte 8q + k: the S-box of output bit 4q + k, a byte index into the chunks
    unsigned char key_index[16][64];  // round r: byte 8b + c the key bit of S-box b's chunk bit c
};

constexpr avx512_tables make_avx512_tables() noexcept {
    avx512_tables t{};
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned q = i / 4, k = i % 4;
        t.lookup[k][q] = round.lookup[i];
        t.offset[8 * q + k] = round.offset[i];
        t.chunk[8 * q + k] = round.sbox[i];
    }
    // Bits 6 and 7 of a chunk's byte are cleared after the shuffle.
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned c = 0; c < 6; ++c) t.key_index[r][8 * b + c] = round.key_bit[r][b][c];
    return t;
}

alignas(64) constexpr avx512_tables avx512_table = make_avx512_tables();

struct avx512_form {
    static __m512i load(const void *p) noexcept { return _mm512_loadu_si512(p); }

    // A single block is latency alone: the CBC chain's round, which keeps the halves in vector registers from
    // round to round, is about a third shorter than this form's, which interleaves blocks for throughput.
    static void single(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
        des_chain_forms::block_avx512(key, encrypt, p);
    }

    static void schedule(const unsigned char *key, std::uint64_t *rk) noexcept {
        std::uint64_t k;
        std::memcpy(&k, key, 8);
        const __m512i kv = _mm512_set1_epi64(static_cast<long long>(k));
#pragma GCC unroll 16
        for (unsigned r = 0; r < 16; ++r)
            rk[r] = _cvtmask64_u64(_mm512_bitshuffle_epi64_mask(kv, load(avx512_table.key_index[r]))) &
                    0x3F3F3F3F3F3F3F3Full;
    }

    template <bool Encrypt, unsigned N>
    static void rounds(const std::uint64_t *rk, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) noexcept {
        const __m512i offset = load(avx512_table.offset);
        const __m512i chunk = load(avx512_table.chunk);
        __m512i lookup[4];
#pragma GCC unroll 4
        for (unsigned k = 0; k < 4; ++k) lookup[k] = load(avx512_table.lookup[k]);
        for (unsigned i = 0; i < 16; ++i) {
            // The round key's chunk for each look-up, in the byte that the look-up reads.
            const __m512i key = _mm512_permutexvar_epi8(
                chunk, _mm512_castsi128_si512(_mm_cvtsi64_si128(static_cast<long long>(rk[Encrypt ? i : 15 - i]))));
#pragma GCC unroll 8
            for (unsigned j = 0; j < N; ++j) {
                // Byte 8q + k: R rotated right by output bit 4q + k's offset, ^ its chunk; the bit shuffle reads
                // bits 5..0 of the byte only.
                const __m512i x = _mm512_xor_si512(
                    _mm512_multishift_epi64_epi8(offset, _mm512_set1_epi32(static_cast<int>(r[j]))), key);
                __mmask64 m = 0;
#pragma GCC unroll 4
                for (unsigned k = 0; k < 4; ++k)
                    m |= _mm512_mask_bitshuffle_epi64_mask(0x0101010101010101ull << k, lookup[k], x);
                const std::uint32_t t = l[j] ^ static_cast<std::uint32_t>(_pext_u64(m, 0x0F0F0F0F0F0F0F0Full));
                l[j] = r[j];
                r[j] = t;
            }
        }
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d

BRODIX1D_DES_SHORT_ENTRY_POINTS(avx512_short, avx512_form)

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
