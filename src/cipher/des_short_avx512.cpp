// Short runs of ECB and of CBC decryption (a few blocks) on AVX-512: one block at a time per chain, up to eight
// chains interleaved, each S-box look-up done as a variable shift of a constant instead of a memory read, so no
// table index and no branch depends on the key, the data or the chaining value.
//
// The round function: for each of the 32 output bits i of f(R, K) (P already applied) a 64-bit constant holds in
// its bit x that output bit of the S-box that feeds i, for S-box input x.  The 32 constants sit in four vectors of
// eight 64-bit lanes, lane q of vector k serving output bit 8k + q.  A round broadcasts R (both copies of the
// 32-bit half side by side, so that a right shift is a rotation), shifts each lane by the constant that brings its
// S-box's six expansion bits down to bits 5..0, keeps those six bits and adds the round key's six bits (one
// ternary-logic step), shifts the lane's constant right by that amount and tests bit 0: four test masks of eight
// bits are f.  Variable shifts, ternary logic and test-to-mask run in the same time for every operand.
//
// The round keys: every round-key bit is one key bit, so one bit shuffle per round (vpshufbitqmb, indices fixed
// at compile time) gathers the round's 48 key bits straight from the key, the S-box chunks in bytes 0..7.
//
// Halves are held as the single-block path holds them (des_permutation.h): IP and IP^-1 by bit-matrix
// transposition, both halves rotated left by one place during the rounds.
#include "cipher/des_lanes.h"

#if BRODIX1D_DES_AVX
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_bitslice.h"
#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"
#include "cipher/secure_wipe.h"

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

namespace brodix1d {
namespace {
namespace short_path {

using des_perm::rotl;
using des_perm::rotr;

// The S-box feeding output bit i of the round function, in the rotated form of the halves.
constexpr unsigned sbox_of(unsigned i) noexcept {
    for (unsigned b = 0; b < 8; ++b)
        for (unsigned x = 0; x < 64; ++x)
            if ((rotl(des_sp.entry[b][x], 1) >> i) & 1u) return b;
    return 0;
}

struct tables {
    std::uint64_t lookup[4][8];       // vector k, lane q: output bit 4q + k for S-box input x, in bit x
    unsigned char offset[64];         // byte 8q + k: where output bit 4q + k's S-box input starts in the half
    unsigned char chunk[64];          // byte 8q + k: output bit 4q + k's S-box, as a byte index into the chunks
    unsigned char key_index[16][64];  // round r, S-box b, chunk bit t: the key word's bit, in byte 8b + t
};

constexpr tables make_tables() noexcept {
    tables t{};
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned b = sbox_of(i);
        const unsigned q = i / 4, k = i % 4;
        for (unsigned x = 0; x < 64; ++x) t.lookup[k][q] |= std::uint64_t{(rotl(des_sp.entry[b][x], 1) >> i) & 1u} << x;
        // S-box b's six input bits, most significant first, start 28 - 4b places up in the rotated half.
        t.offset[8 * q + k] = static_cast<unsigned char>(28 - 4 * b);
        t.chunk[8 * q + k] = static_cast<unsigned char>(b);
    }
    // The key loaded as a little-endian word holds the standard's bit s at word bit s ^ 7; the chunk of S-box b
    // is round-key bits 6b .. 6b + 5, the first one most significant.  Bits 6 and 7 of a byte are cleared later.
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned c = 0; c < 6; ++c)
                t.key_index[r][8 * b + c] =
                    static_cast<unsigned char>(bitslice::round_keys.key_bit[r][6 * b + 5 - c] ^ 7u);
    return t;
}

alignas(64) constexpr tables table = make_tables();

inline __m512i load(const void *p) noexcept { return _mm512_loadu_si512(p); }

// The sixteen round keys' S-box chunks, chunk b in byte b of rk[r].
inline void schedule(const unsigned char *key, std::uint64_t *rk) noexcept {
    std::uint64_t k;
    std::memcpy(&k, key, 8);
    const __m512i kv = _mm512_set1_epi64(static_cast<long long>(k));
#pragma GCC unroll 16
    for (unsigned r = 0; r < 16; ++r)
        rk[r] = _cvtmask64_u64(_mm512_bitshuffle_epi64_mask(kv, load(table.key_index[r]))) & 0x3F3F3F3F3F3F3F3Full;
}

// N blocks at p in place, their chains interleaved round by round.
template <bool Encrypt, unsigned N>
inline void blocks(const std::uint64_t *rk, unsigned char *p) noexcept {
    const __m512i offset = load(table.offset);
    const __m512i chunk = load(table.chunk);
    __m512i lookup[4];
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4; ++k) lookup[k] = load(table.lookup[k]);
    std::uint32_t l[N], r[N];
#pragma GCC unroll 8
    for (unsigned j = 0; j < N; ++j) {
        std::uint64_t w;
        std::memcpy(&w, p + 8 * j, 8);  // x86: the little-endian word
        des_perm::initial_permutation(w, l[j], r[j]);
        l[j] = rotl(l[j], 1);
        r[j] = rotl(r[j], 1);
    }
    for (unsigned round = 0; round < 16; ++round) {
        // The round key's chunk for each look-up, in the byte that the look-up reads.
        const __m512i key = _mm512_permutexvar_epi8(
            chunk, _mm512_castsi128_si512(_mm_cvtsi64_si128(static_cast<long long>(rk[Encrypt ? round : 15 - round]))));
#pragma GCC unroll 8
        for (unsigned j = 0; j < N; ++j) {
            // R in both halves of every lane: byte 8q + k of the multishift is R rotated right by that look-up's
            // offset, its S-box input in bits 5..0 (the bit shuffle reads no other bits of the byte).
            const __m512i x =
                _mm512_xor_si512(_mm512_multishift_epi64_epi8(offset, _mm512_set1_epi32(static_cast<int>(r[j]))), key);
            // Vector k looks up output bits 4q + k from byte k of lane q: mask bit 8q + k.
            __mmask64 m = 0;
#pragma GCC unroll 4
            for (unsigned k = 0; k < 4; ++k)
                m |= _mm512_mask_bitshuffle_epi64_mask(0x0101010101010101ull << k, lookup[k], x);
            const std::uint32_t t = l[j] ^ static_cast<std::uint32_t>(_pext_u64(m, 0x0F0F0F0F0F0F0F0Full));
            l[j] = r[j];
            r[j] = t;
        }
    }
    // l and r are L16 and R16; the final permutation takes them in that order.
#pragma GCC unroll 8
    for (unsigned j = 0; j < N; ++j) {
        const std::uint64_t w = des_perm::final_permutation(rotr(l[j], 1), rotr(r[j], 1));
        std::memcpy(p + 8 * j, &w, 8);
    }
}

template <bool Encrypt>
void run(const std::uint64_t *rk, unsigned char *p, std::size_t n) noexcept {
    for (; n >= 8; n -= 8, p += 64) blocks<Encrypt, 8>(rk, p);
    switch (n) {
        case 1:
            blocks<Encrypt, 1>(rk, p);
            break;
        case 2:
            blocks<Encrypt, 2>(rk, p);
            break;
        case 3:
            blocks<Encrypt, 3>(rk, p);
            break;
        case 4:
            blocks<Encrypt, 4>(rk, p);
            break;
        case 5:
            blocks<Encrypt, 5>(rk, p);
            break;
        case 6:
            blocks<Encrypt, 6>(rk, p);
            break;
        case 7:
            blocks<Encrypt, 7>(rk, p);
            break;
        default:
            break;
    }
}

}  // namespace short_path
}  // namespace

namespace des_form {

void ecb_avx512_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    std::uint64_t rk[16];
    short_path::schedule(key, rk);
    if (encrypt) {
        short_path::run<true>(rk, p, n);
    } else {
        short_path::run<false>(rk, p, n);
    }
    secure_wipe(rk, sizeof rk);
}

void cbc_decrypt_avx512_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    std::uint64_t rk[16];
    short_path::schedule(key, rk);
    std::uint64_t chain;
    std::memcpy(&chain, iv, 8);
    // Eight blocks at a time: their ciphertexts are kept before they are decrypted in place.
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = n - done < 8 ? n - done : 8;
        unsigned char *q = p + 8 * done;
        std::uint64_t kept[8];
        std::memcpy(kept, q, 8 * m);
        short_path::run<false>(rk, q, m);
        for (std::size_t j = 0; j < m; ++j) {
            std::uint64_t w;
            std::memcpy(&w, q + 8 * j, 8);
            w ^= j == 0 ? chain : kept[j - 1];
            std::memcpy(q + 8 * j, &w, 8);
        }
        chain = kept[m - 1];
        done += m;
    }
    std::memcpy(iv, &chain, 8);
    secure_wipe(rk, sizeof rk);
}

}  // namespace des_form
}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
