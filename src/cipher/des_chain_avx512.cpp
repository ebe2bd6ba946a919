// The AVX-512 chain form (F, VL, BW, VBMI, BITALG, with BMI2): one block's round, each S-box output bit selected
// inside a register by a bit shuffle.
//
// A round, for a half R (des_short_tables.h): one multishift (vpmultishiftqb) cuts from R, held in both halves of
// every 64-bit lane, the six-bit S-box input of each of the 32 output bits, into byte k of lane q for output bit
// 4q + k; one XOR adds the round key's chunks laid out alike.  Four bit shuffles (vpshufbitqmb), one per k, each
// select in lane q the bit of output bit 4q + k's truth table that the input names, into mask bit 8q + k; the four
// masks OR into one, and pext packs its nibbles into f.  None of these take time by their operands.
//
// The round keys: every round-key bit is one key bit, so one bit shuffle a round gathers the round's 48 key bits
// straight from the key (indices fixed at compile time), the S-box chunks in bytes 0..7.
#include "cipher/des_chain.h"

#if BRODIX1D_DES_CHAIN_AVX
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg,bmi2")
// The intrinsics' headers leave the upper lanes of a widened 128-bit vector undefined on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "cipher/des_chain_driver.h"

namespace brodix1d {
namespace {
namespace des_chain {

using des_short::round;

struct avx512_tables {
    std::uint64_t lookup[4][8];       // vector k, lane q: truth table of output bit 4q + k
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
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned c = 0; c < 6; ++c) t.key_index[r][8 * b + c] = round.key_bit[r][b][c];
    return t;
}

alignas(64) constexpr avx512_tables avx512_table = make_avx512_tables();

struct avx512_form {
    // Round r's chunks, each in the byte that its look-ups read.
    struct keys {
        __m512i chunk[16];
    };

    static __m512i load(const void *p) noexcept { return _mm512_loadu_si512(p); }

    static void schedule(const unsigned char *key, keys &ks) noexcept {
        std::uint64_t k;
        std::memcpy(&k, key, 8);
        const __m512i kv = _mm512_set1_epi64(static_cast<long long>(k));
        const __m512i chunk = load(avx512_table.chunk);
#pragma GCC unroll 16
        for (unsigned r = 0; r < 16; ++r) {
            // Bits 6 and 7 of a chunk's byte stay clear: the mask leaves them out.
            const std::uint64_t rk = _cvtmask64_u64(_mm512_bitshuffle_epi64_mask(kv, load(avx512_table.key_index[r]))) &
                                     0x3F3F3F3F3F3F3F3Full;
            ks.chunk[r] =
                _mm512_permutexvar_epi8(chunk, _mm512_castsi128_si512(_mm_cvtsi64_si128(static_cast<long long>(rk))));
        }
    }

    // The multishift is linear: the S-box inputs of R(i+1) = R(i-1) ^ f(i) are those of R(i-1), known a round
    // earlier, XOR the multishift of f(i), so the half itself stays off the path from one round to the next.
    static void encrypt(const keys &ks, std::uint32_t &l, std::uint32_t &r) noexcept {
        const __m512i offset = load(avx512_table.offset);
        __m512i lookup[4];
#pragma GCC unroll 4
        for (unsigned k = 0; k < 4; ++k) lookup[k] = load(avx512_table.lookup[k]);
        std::uint32_t a = l, b = r;
        // Inputs (key included) of the half before the current one and of the current one.
        __m512i before = _mm512_multishift_epi64_epi8(offset, _mm512_set1_epi32(static_cast<int>(a)));
        __m512i x =
            _mm512_xor_si512(_mm512_multishift_epi64_epi8(offset, _mm512_set1_epi32(static_cast<int>(b))), ks.chunk[0]);
        __m512i before_key = _mm512_setzero_si512();
#pragma GCC unroll 16
        for (unsigned i = 0; i < 16; ++i) {
            const __mmask64 m0 = _mm512_mask_bitshuffle_epi64_mask(0x0101010101010101ull, lookup[0], x);
            const __mmask64 m1 = _mm512_mask_bitshuffle_epi64_mask(0x0202020202020202ull, lookup[1], x);
            const __mmask64 m2 = _mm512_mask_bitshuffle_epi64_mask(0x0404040404040404ull, lookup[2], x);
            const __mmask64 m3 = _mm512_mask_bitshuffle_epi64_mask(0x0808080808080808ull, lookup[3], x);
            const __mmask64 m = _kor_mask64(_kor_mask64(m0, m1), _kor_mask64(m2, m3));
            const auto f = static_cast<std::uint32_t>(_pext_u64(_cvtmask64_u64(m), 0x0F0F0F0F0F0F0F0Full));
            const std::uint32_t t = a ^ f;
            a = b;
            b = t;
            if (i < 15) {
                // before ^ before_key is the multishift of R(i-1); the next key replaces its key.
                const __m512i keys_swapped = _mm512_xor_si512(before_key, ks.chunk[i + 1]);
                const __m512i next = _mm512_ternarylogic_epi64(
                    _mm512_multishift_epi64_epi8(offset, _mm512_set1_epi32(static_cast<int>(f))), before, keys_swapped,
                    0x96);
                before = x;
                before_key = ks.chunk[i];
                x = next;
            }
        }
        l = a;
        r = b;
    }
};

}  // namespace des_chain
}  // namespace

void des_chain_forms::cbc_encrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                         std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::avx512_form>(key, iv, p, n);
}

}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
