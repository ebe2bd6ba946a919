// The short-run DES path on SSSE3, for a few blocks where there is no AVX2: sixteen blocks at a time, byte-sliced.
// Register k of a half holds byte k of that half of every block (block j in byte j), so one byte operation works on
// the same S-box of all sixteen blocks.  Each S-box input (six bits a byte) picks its output with four byte
// shuffles over constants held in registers: one per quarter of the 64 inputs, each indexed by the input's low
// four bits, and made to yield zero (the shuffle's bit 7) unless the input lies in its quarter.  The constants
// hold the outputs with P applied, split into the bytes of the round function's result, so the result comes out
// byte-sliced as the halves are.  A shuffle selects inside a register whatever its index: no table in memory is
// indexed and no branch depends on the key, the data or the chaining value.
//
// A batch costs the same for one block as for sixteen; the lane choice (bitslice/des_lanes.cpp) gives it runs too
// long for the scalar short-run form and too short for a bitsliced SSE2 batch.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_SSSE3_SHORT
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_engine.h"
#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"
#include "cipher/secure_wipe.h"
#include "cipher/short_run/des_cbc_batches.h"

namespace brodix1d {
namespace {
namespace des_ssse3 {

// S-box b's four output bits go, P applied and rotated left by one place as the halves are held, to bit place[b][i]
// of byte byte[b][i] of the round function's result.  One byte holds all four, output bit i at bit at[b][i]: its
// place where no other of the four takes that bit, else a free bit, from which a shift brings it to its place.
// out[b][h][c]: that byte for the input 16h + c.
struct tables {
    unsigned char out[8][4][16];
    unsigned char byte[8][4];
    unsigned char place[8][4];
    unsigned char at[8][4];
};

constexpr tables make_tables() noexcept {
    tables t{};
    for (unsigned b = 0; b < 8; ++b) {
        std::uint32_t bits = 0;
        for (unsigned x = 0; x < 64; ++x) bits |= des_perm::rotl(des_sp.entry[b][x], 1);
        unsigned used = 0, i = 0;
        unsigned pos[4] = {};
        for (unsigned n = 0; n < 32; ++n) {
            if (((bits >> n) & 1u) == 0) continue;
            pos[i] = n;
            t.byte[b][i] = static_cast<unsigned char>(n / 8);
            t.place[b][i] = static_cast<unsigned char>(n % 8);
            t.at[b][i] = 0xFF;
            if ((used & (1u << (n % 8))) == 0) {
                t.at[b][i] = static_cast<unsigned char>(n % 8);
                used |= 1u << (n % 8);
            }
            ++i;
        }
        for (unsigned j = 0; j < 4; ++j) {
            if (t.at[b][j] != 0xFF) continue;
            unsigned q = 0;
            while ((used & (1u << q)) != 0) ++q;
            t.at[b][j] = static_cast<unsigned char>(q);
            used |= 1u << q;
        }
        for (unsigned x = 0; x < 64; ++x) {
            const std::uint32_t f = des_perm::rotl(des_sp.entry[b][x], 1);
            unsigned v = 0;
            for (unsigned j = 0; j < 4; ++j) v |= ((f >> pos[j]) & 1u) << t.at[b][j];
            t.out[b][x / 16][x % 16] = static_cast<unsigned char>(v);
        }
    }
    return t;
}

alignas(16) constexpr tables table = make_tables();

// The byte shuffle that gathers byte k of four 32-bit words into word k (a 4x4 byte transpose, its own inverse),
// and the ones that spread byte m of a 64-bit load to every byte.
alignas(16) constexpr unsigned char gather_bytes[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

constexpr auto make_spread() noexcept {
    struct spread_table {
        unsigned char byte[8][16];
    } s{};
    for (unsigned m = 0; m < 8; ++m)
        for (unsigned j = 0; j < 16; ++j) s.byte[m][j] = static_cast<unsigned char>(m);
    return s;
}

alignas(16) constexpr auto spread = make_spread();

}  // namespace des_ssse3
}  // namespace
}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

namespace brodix1d {
namespace {
namespace des_ssse3 {

inline __m128i load(const void *p) noexcept { return _mm_load_si128(static_cast<const __m128i *>(p)); }

// Sixteen 32-bit words (block j's in word j) to byte-sliced form: byte j of v[k] is byte k of word j.  Applied to
// byte-sliced registers it gives the words back.
inline void transpose(__m128i (&v)[4]) noexcept {
    const __m128i g = load(gather_bytes);
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) v[q] = _mm_shuffle_epi8(v[q], g);
    const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);
    const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);
    v[0] = _mm_unpacklo_epi64(t0, t1);
    v[1] = _mm_unpackhi_epi64(t0, t1);
    v[2] = _mm_unpacklo_epi64(t2, t3);
    v[3] = _mm_unpackhi_epi64(t2, t3);
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) v[q] = _mm_shuffle_epi8(v[q], g);
}

// Output bit I of S-box B, in bit table.at[B][I] of s, to its place in f.
template <unsigned B, unsigned I>
[[gnu::always_inline]] inline void place(__m128i s, __m128i (&f)[4]) noexcept {
    constexpr unsigned at = table.at[B][I], to = table.place[B][I];
    __m128i v = _mm_and_si128(s, _mm_set1_epi8(static_cast<char>(1u << at)));
    // A 16-bit shift keeps the bit inside its byte: it moves between bits 0 and 7.
    if constexpr (to > at) v = _mm_slli_epi16(v, static_cast<int>(to - at));
    if constexpr (to < at) v = _mm_srli_epi16(v, static_cast<int>(at - to));
    f[table.byte[B][I]] = _mm_or_si128(f[table.byte[B][I]], v);
}

// S-box B on its inputs x (six bits a byte) of the sixteen blocks: its bits of the round function's result ORed
// into f.  Quarter h's shuffle index is x ^ 16h plus 0x70: bit 7 clear, and the low four bits x's, exactly when x
// lies in quarter h.
template <unsigned B>
[[gnu::always_inline]] inline void sbox(__m128i x, __m128i (&f)[4]) noexcept {
    const __m128i bias = _mm_set1_epi8(0x70);
    const __m128i s = _mm_or_si128(
        _mm_or_si128(
            _mm_shuffle_epi8(load(table.out[B][0]), _mm_add_epi8(x, bias)),
            _mm_shuffle_epi8(load(table.out[B][1]), _mm_add_epi8(_mm_xor_si128(x, _mm_set1_epi8(0x10)), bias))),
        _mm_or_si128(
            _mm_shuffle_epi8(load(table.out[B][2]), _mm_add_epi8(_mm_xor_si128(x, _mm_set1_epi8(0x20)), bias)),
            _mm_shuffle_epi8(load(table.out[B][3]), _mm_add_epi8(_mm_xor_si128(x, _mm_set1_epi8(0x30)), bias))));
    place<B, 0>(s, f);
    place<B, 1>(s, f);
    place<B, 2>(s, f);
    place<B, 3>(s, f);
}

// x ^= f(r, round key) for the sixteen blocks, the halves byte-sliced; kw holds the round key as des_schedule
// writes it (des_engine.h): the chunks of S-boxes 1, 3, 5, 7 in bytes 3, 2, 1, 0, of 2, 4, 6, 8 in bytes 7 .. 4.
// S-boxes 1, 3, 5, 7 take byte k of the half rotated right by four places, 2, 4, 6, 8 byte k of the half, six bits.
[[gnu::always_inline]] inline void round(const std::uint32_t *key, const __m128i (&r)[4], __m128i (&x)[4]) noexcept {
    const __m128i kw = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(key));
    const __m128i low4 = _mm_set1_epi8(0x0F), top2 = _mm_set1_epi8(0x30), low6 = _mm_set1_epi8(0x3F);
    __m128i a[4], b[4];
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4; ++k) {
        a[k] = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(r[k], 4), low4),
                            _mm_and_si128(_mm_slli_epi16(r[(k + 1) % 4], 4), top2));
        b[k] = _mm_and_si128(r[k], low6);
    }
    __m128i f[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    sbox<0>(_mm_xor_si128(a[3], _mm_shuffle_epi8(kw, load(spread.byte[3]))), f);
    sbox<1>(_mm_xor_si128(b[3], _mm_shuffle_epi8(kw, load(spread.byte[7]))), f);
    sbox<2>(_mm_xor_si128(a[2], _mm_shuffle_epi8(kw, load(spread.byte[2]))), f);
    sbox<3>(_mm_xor_si128(b[2], _mm_shuffle_epi8(kw, load(spread.byte[6]))), f);
    sbox<4>(_mm_xor_si128(a[1], _mm_shuffle_epi8(kw, load(spread.byte[1]))), f);
    sbox<5>(_mm_xor_si128(b[1], _mm_shuffle_epi8(kw, load(spread.byte[5]))), f);
    sbox<6>(_mm_xor_si128(a[0], _mm_shuffle_epi8(kw, load(spread.byte[0]))), f);
    sbox<7>(_mm_xor_si128(b[0], _mm_shuffle_epi8(kw, load(spread.byte[4]))), f);
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4; ++k) x[k] = _mm_xor_si128(x[k], f[k]);
}

// Up to sixteen blocks at p in place (n of them; the rest of the batch is zeros, never stored).
template <bool Encrypt>
void batch(const std::uint32_t (*subkeys)[2], unsigned char *p, std::size_t n) noexcept {
    alignas(16) std::uint32_t lw[16] = {}, rw[16] = {};
    for (std::size_t j = 0; j < n; ++j) {
        des_perm::initial_permutation(p + 8 * j, lw[j], rw[j]);
        lw[j] = des_perm::rotl(lw[j], 1);
        rw[j] = des_perm::rotl(rw[j], 1);
    }
    __m128i l[4], r[4];
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        l[q] = load(lw + 4 * q);
        r[q] = load(rw + 4 * q);
    }
    transpose(l);
    transpose(r);
    for (int i = 0; i < 16; i += 2) {
        round(subkeys[Encrypt ? i : 15 - i], r, l);
        round(subkeys[Encrypt ? i + 1 : 14 - i], l, r);
    }
    // In pairs of rounds the halves keep their places: l and r are L16 and R16, as the final permutation takes them.
    transpose(l);
    transpose(r);
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        _mm_store_si128(reinterpret_cast<__m128i *>(lw + 4 * q), l[q]);
        _mm_store_si128(reinterpret_cast<__m128i *>(rw + 4 * q), r[q]);
    }
    for (std::size_t j = 0; j < n; ++j)
        des_perm::store_block(des_perm::final_permutation(des_perm::rotr(lw[j], 1), des_perm::rotr(rw[j], 1)),
                              p + 8 * j);
}

template <bool Encrypt>
void run(const std::uint32_t (*subkeys)[2], unsigned char *p, std::size_t n) noexcept {
    for (; n > 0;) {
        const std::size_t m = n < 16 ? n : 16;
        batch<Encrypt>(subkeys, p, m);
        p += 8 * m;
        n -= m;
    }
}

}  // namespace des_ssse3
}  // namespace
}  // namespace brodix1d

namespace brodix1d::des_form {

void ecb_ssse3_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    std::uint32_t subkeys[16][2];
    des_schedule(key, subkeys);
    if (encrypt) {
        des_ssse3::run<true>(subkeys, p, n);
    } else {
        des_ssse3::run<false>(subkeys, p, n);
    }
    secure_wipe(subkeys, sizeof subkeys);
}

// Sixteen blocks at a time (des_cbc_batches.h).
void cbc_decrypt_ssse3_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    std::uint32_t subkeys[16][2];
    des_schedule(key, subkeys);
    des_short::cbc_decrypt_batches<16>(
        iv, p, n, [&](unsigned char *q, std::size_t m) { des_ssse3::batch<false>(subkeys, q, m); });
    secure_wipe(subkeys, sizeof subkeys);
}

}  // namespace brodix1d::des_form

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
