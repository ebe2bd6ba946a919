#include "crc/crc_clmul.h"

#include "crc/crc_params.h"
#include "crc/crc_slicing.h"
#include "crc/crc_tables.h"
#include "platform/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define BRODIX1D_HAVE_CLMUL 1
#include <immintrin.h>
// The 256-bit and 512-bit engines on x86-64 only: the 32-bit targets' tests run under an emulator without
// VPCLMULQDQ and AVX-512, and an engine that no test runs is not shipped.
#if defined(__x86_64__)
#define BRODIX1D_HAVE_WIDE_CLMUL 1
#endif
#endif

namespace brodix1d::crc_clmul {

#if defined(BRODIX1D_HAVE_CLMUL)
namespace {

// x^n mod P for the W-bit generator `poly` (most significant bit first, x^W implied).
constexpr std::uint64_t xpow_mod(unsigned n, std::uint64_t poly, int w) {
    const std::uint64_t top = std::uint64_t{1} << w;
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if ((r & top) != 0) r ^= top | poly;
    }
    return r;
}

constexpr std::uint64_t reverse64(std::uint64_t v) {
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i)
        if ((v >> i) & 1u) r |= std::uint64_t{1} << (63 - i);
    return r;
}

// The pair of constants that folds a 128-bit block forward by `blocks` blocks, as {low, high} qwords.
// Most significant bit first, the register holds the block with bit i the coefficient of x^i:
//   fold = hi * (x^(128B+64) mod P) + lo * (x^(128B) mod P).
// Least significant bit first, the register holds the block bit-reversed; a carry-less product of two reversed
// 64-bit values is the reversed 128-bit product divided by x, so the exponents are one lower:
//   fold = lo * rev(x^(128B+63) mod P) + hi * rev(x^(128B-1) mod P).
struct fold_pair {
    std::uint64_t lo, hi;
};

constexpr fold_pair fold_constants(unsigned blocks, std::uint64_t poly, int w, bool msb_first) {
    if (msb_first) return {xpow_mod(128 * blocks, poly, w), xpow_mod(128 * blocks + 64, poly, w)};
    return {reverse64(xpow_mod(128 * blocks + 63, poly, w)), reverse64(xpow_mod(128 * blocks - 1, poly, w))};
}

// The constants of one variant, for every folding distance the engines use.
template <typename Reg, bool MsbFirst>
struct variant {
    static constexpr int w = crc_slicing::width<Reg>;
    static constexpr std::uint64_t poly = w == 16 ? std::uint64_t{crc16_poly_msb} : std::uint64_t{crc32_poly_msb};
    static constexpr fold_pair k1 = fold_constants(1, poly, w, MsbFirst);
    static constexpr fold_pair k2 = fold_constants(2, poly, w, MsbFirst);
    static constexpr fold_pair k3 = fold_constants(3, poly, w, MsbFirst);
    static constexpr fold_pair k4 = fold_constants(4, poly, w, MsbFirst);
    static constexpr fold_pair k6 = fold_constants(6, poly, w, MsbFirst);
    static constexpr fold_pair k8 = fold_constants(8, poly, w, MsbFirst);
    static constexpr fold_pair k12 = fold_constants(12, poly, w, MsbFirst);
    static constexpr fold_pair k16 = fold_constants(16, poly, w, MsbFirst);
    static constexpr fold_pair k32 = fold_constants(32, poly, w, MsbFirst);
};

// Helpers are always inlined, so each engine is compiled whole under its own target: inside the wide engines the
// 128-bit steps come out VEX/EVEX-encoded too.
#define BRODIX1D_T128 __attribute__((target("pclmul,ssse3")))
#define BRODIX1D_T256 __attribute__((target("avx2,pclmul,vpclmulqdq")))
#define BRODIX1D_T512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,pclmul,vpclmulqdq")))
#define BRODIX1D_INLINE inline __attribute__((always_inline))

BRODIX1D_T128 BRODIX1D_INLINE __m128i pair(const fold_pair &k) {
    return _mm_set_epi64x(static_cast<long long>(k.hi), static_cast<long long>(k.lo));
}

// Most significant bit first, the bytes of each block are reversed so that bit 127 is the first data bit.
BRODIX1D_T128 BRODIX1D_INLINE __m128i reverse_mask() {
    return _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

template <bool MsbFirst>
BRODIX1D_T128 BRODIX1D_INLINE __m128i load(const unsigned char *p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if constexpr (MsbFirst)
        return _mm_shuffle_epi8(v, reverse_mask());
    else
        return v;
}

// Both orders pair the low qwords and the high qwords of block and constants (see fold_constants).
BRODIX1D_T128 BRODIX1D_INLINE __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// The register enters as a change of the first data bits: most significant bit first at the top of the first
// block, least significant bit first at its bottom.  Complementing the first two data bytes (the inverted
// variants) is a change of the same bits.  The change as the {low, high} qwords of the first block:
template <typename Reg, bool MsbFirst>
constexpr fold_pair seed_qwords(Reg r, bool complement_first) {
    const std::uint64_t init = r;
    if constexpr (MsbFirst)
        return {0, (init << (64 - crc_slicing::width<Reg>)) ^ (complement_first ? std::uint64_t{0xFFFF} << 48 : 0)};
    else
        return {init ^ (complement_first ? 0xFFFFu : 0u), 0};
}

template <typename Reg, bool MsbFirst>
BRODIX1D_T128 BRODIX1D_INLINE __m128i seed(Reg r, bool complement_first) {
    return pair(seed_qwords<Reg, MsbFirst>(r, complement_first));
}

// Folds the remaining whole blocks into acc, then runs the folded block (an ordinary 16-byte message from a zero
// register) and the last bytes through the table set.
template <typename Reg, bool MsbFirst>
BRODIX1D_T128 BRODIX1D_INLINE Reg finish(__m128i acc, const unsigned char *p, std::size_t n) {
    using V = variant<Reg, MsbFirst>;
    const __m128i k1 = pair(V::k1);
    while (n >= 16) {
        acc = _mm_xor_si128(fold(acc, k1), load<MsbFirst>(p));
        p += 16;
        n -= 16;
    }
    if constexpr (MsbFirst) acc = _mm_shuffle_epi8(acc, reverse_mask());
    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), acc);
    const Reg *set = crc_tables::set_of(Reg{}, MsbFirst);
    const Reg folded = crc_slicing::update_order<Reg, MsbFirst>(set, last, sizeof last, Reg{0});
    return crc_slicing::update_order<Reg, MsbFirst>(set, p, n, folded);
}

// 128-bit blocks, four at a time (n >= 16).
template <typename Reg, bool MsbFirst>
BRODIX1D_T128 Reg engine128(const unsigned char *p, std::size_t n, Reg r, bool flip) {
    using V = variant<Reg, MsbFirst>;
    __m128i acc = _mm_xor_si128(load<MsbFirst>(p), seed<Reg, MsbFirst>(r, flip));
    p += 16;
    n -= 16;
    if (n >= 48) {
        __m128i a0 = acc, a1 = load<MsbFirst>(p), a2 = load<MsbFirst>(p + 16), a3 = load<MsbFirst>(p + 32);
        p += 48;
        n -= 48;
        const __m128i k4 = pair(V::k4);
        while (n >= 64) {
            a0 = _mm_xor_si128(fold(a0, k4), load<MsbFirst>(p));
            a1 = _mm_xor_si128(fold(a1, k4), load<MsbFirst>(p + 16));
            a2 = _mm_xor_si128(fold(a2, k4), load<MsbFirst>(p + 32));
            a3 = _mm_xor_si128(fold(a3, k4), load<MsbFirst>(p + 48));
            p += 64;
            n -= 64;
        }
        acc = _mm_xor_si128(_mm_xor_si128(fold(a0, pair(V::k3)), fold(a1, pair(V::k2))),
                            _mm_xor_si128(fold(a2, pair(V::k1)), a3));
    }
    return finish<Reg, MsbFirst>(acc, p, n);
}

#if defined(BRODIX1D_HAVE_WIDE_CLMUL)
template <bool MsbFirst>
BRODIX1D_T256 BRODIX1D_INLINE __m256i load256(const unsigned char *p, __m256i mask) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    if constexpr (MsbFirst)
        return _mm256_shuffle_epi8(v, mask);
    else
        return v;
}

BRODIX1D_T256 BRODIX1D_INLINE __m256i seed256(const fold_pair &q) {
    return _mm256_set_epi64x(0, 0, static_cast<long long>(q.hi), static_cast<long long>(q.lo));
}

BRODIX1D_T256 BRODIX1D_INLINE __m256i pair256(const fold_pair &k) { return _mm256_broadcastsi128_si256(pair(k)); }

BRODIX1D_T256 BRODIX1D_INLINE __m256i fold256(__m256i x, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11));
}

// Two blocks per 256-bit vector, four vectors at a time (n >= 128).  Lane 0 of a vector holds the earlier block.
template <typename Reg, bool MsbFirst>
BRODIX1D_T256 Reg engine256(const unsigned char *p, std::size_t n, Reg r, bool flip) {
    using V = variant<Reg, MsbFirst>;
    const __m256i mask = _mm256_broadcastsi128_si256(reverse_mask());
    __m256i a0 = _mm256_xor_si256(load256<MsbFirst>(p, mask), seed256(seed_qwords<Reg, MsbFirst>(r, flip)));
    __m256i a1 = load256<MsbFirst>(p + 32, mask);
    __m256i a2 = load256<MsbFirst>(p + 64, mask);
    __m256i a3 = load256<MsbFirst>(p + 96, mask);
    p += 128;
    n -= 128;
    const __m256i k8 = pair256(V::k8);
    while (n >= 128) {
        a0 = _mm256_xor_si256(fold256(a0, k8), load256<MsbFirst>(p, mask));
        a1 = _mm256_xor_si256(fold256(a1, k8), load256<MsbFirst>(p + 32, mask));
        a2 = _mm256_xor_si256(fold256(a2, k8), load256<MsbFirst>(p + 64, mask));
        a3 = _mm256_xor_si256(fold256(a3, k8), load256<MsbFirst>(p + 96, mask));
        p += 128;
        n -= 128;
    }
    const __m256i k2 = pair256(V::k2);
    __m256i acc = _mm256_xor_si256(_mm256_xor_si256(fold256(a0, pair256(V::k6)), fold256(a1, pair256(V::k4))),
                                   _mm256_xor_si256(fold256(a2, k2), a3));
    while (n >= 32) {
        acc = _mm256_xor_si256(fold256(acc, k2), load256<MsbFirst>(p, mask));
        p += 32;
        n -= 32;
    }
    const __m128i lo = _mm256_castsi256_si128(acc);
    const __m128i hi = _mm256_extracti128_si256(acc, 1);
    return finish<Reg, MsbFirst>(_mm_xor_si128(fold(lo, pair(V::k1)), hi), p, n);
}

// The masked forms: the unmasked ones start from an undefined vector, which the compiler reports as unset.
constexpr __mmask16 all_lanes = 0xFFFF;

template <bool MsbFirst>
BRODIX1D_T512 BRODIX1D_INLINE __m512i load512(const unsigned char *p, __m512i mask) {
    const __m512i v = _mm512_loadu_si512(p);
    if constexpr (MsbFirst)
        return _mm512_shuffle_epi8(v, mask);
    else
        return v;
}

BRODIX1D_T512 BRODIX1D_INLINE __m512i seed512(const fold_pair &q) {
    return _mm512_set_epi64(0, 0, 0, 0, 0, 0, static_cast<long long>(q.hi), static_cast<long long>(q.lo));
}

BRODIX1D_T512 BRODIX1D_INLINE __m512i pair512(const fold_pair &k) {
    return _mm512_maskz_broadcast_i32x4(all_lanes, pair(k));
}

// The fold and the next data in one: (x.lo * k.lo) ^ (x.hi * k.hi) ^ d.
BRODIX1D_T512 BRODIX1D_INLINE __m512i fold512(__m512i x, __m512i k, __m512i d) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), d,
                                     0x96);
}

// Four blocks per 512-bit vector, four vectors at a time (n >= 256).
template <typename Reg, bool MsbFirst>
BRODIX1D_T512 Reg engine512(const unsigned char *p, std::size_t n, Reg r, bool flip) {
    using V = variant<Reg, MsbFirst>;
    const __m512i mask = _mm512_maskz_broadcast_i32x4(all_lanes, reverse_mask());
    __m512i a0 = _mm512_xor_si512(load512<MsbFirst>(p, mask), seed512(seed_qwords<Reg, MsbFirst>(r, flip)));
    __m512i a1 = load512<MsbFirst>(p + 64, mask);
    __m512i a2 = load512<MsbFirst>(p + 128, mask);
    __m512i a3 = load512<MsbFirst>(p + 192, mask);
    p += 256;
    n -= 256;
    const __m512i k16 = pair512(V::k16);
    if (n >= 256) {
        // Eight vectors at a time while the data lasts: twice the multiplications in flight, so that their
        // latency stays hidden behind their throughput.
        __m512i a4 = load512<MsbFirst>(p, mask), a5 = load512<MsbFirst>(p + 64, mask);
        __m512i a6 = load512<MsbFirst>(p + 128, mask), a7 = load512<MsbFirst>(p + 192, mask);
        p += 256;
        n -= 256;
        const __m512i k32 = pair512(V::k32);
        while (n >= 512) {
            a0 = fold512(a0, k32, load512<MsbFirst>(p, mask));
            a1 = fold512(a1, k32, load512<MsbFirst>(p + 64, mask));
            a2 = fold512(a2, k32, load512<MsbFirst>(p + 128, mask));
            a3 = fold512(a3, k32, load512<MsbFirst>(p + 192, mask));
            a4 = fold512(a4, k32, load512<MsbFirst>(p + 256, mask));
            a5 = fold512(a5, k32, load512<MsbFirst>(p + 320, mask));
            a6 = fold512(a6, k32, load512<MsbFirst>(p + 384, mask));
            a7 = fold512(a7, k32, load512<MsbFirst>(p + 448, mask));
            p += 512;
            n -= 512;
        }
        a0 = fold512(a0, k16, a4);
        a1 = fold512(a1, k16, a5);
        a2 = fold512(a2, k16, a6);
        a3 = fold512(a3, k16, a7);
    }
    while (n >= 256) {
        a0 = fold512(a0, k16, load512<MsbFirst>(p, mask));
        a1 = fold512(a1, k16, load512<MsbFirst>(p + 64, mask));
        a2 = fold512(a2, k16, load512<MsbFirst>(p + 128, mask));
        a3 = fold512(a3, k16, load512<MsbFirst>(p + 192, mask));
        p += 256;
        n -= 256;
    }
    const __m512i k4 = pair512(V::k4);
    // Three independent folds onto the last vector, so that their multiplications overlap.
    const __m512i zero = _mm512_setzero_si512();
    __m512i acc = _mm512_ternarylogic_epi64(fold512(a0, pair512(V::k12), a3), fold512(a1, pair512(V::k8), zero),
                                            fold512(a2, k4, zero), 0x96);
    while (n >= 64) {
        acc = fold512(acc, k4, load512<MsbFirst>(p, mask));
        p += 64;
        n -= 64;
    }
    const __m128i l0 = _mm512_maskz_extracti32x4_epi32(0xFF, acc, 0);
    const __m128i l1 = _mm512_maskz_extracti32x4_epi32(0xFF, acc, 1);
    const __m128i l2 = _mm512_maskz_extracti32x4_epi32(0xFF, acc, 2);
    const __m128i l3 = _mm512_maskz_extracti32x4_epi32(0xFF, acc, 3);
    const __m128i folded = _mm_ternarylogic_epi64(fold(l0, pair(V::k3)), fold(l1, pair(V::k2)),
                                                  _mm_xor_si128(fold(l2, pair(V::k1)), l3), 0x96);
    return finish<Reg, MsbFirst>(folded, p, n);
}

#endif

template <typename Reg, bool MsbFirst>
Reg run(width w, const unsigned char *p, std::size_t n, Reg r, bool flip) noexcept {
#if defined(BRODIX1D_HAVE_WIDE_CLMUL)
    if (w == width::v512 && n >= 256) return engine512<Reg, MsbFirst>(p, n, r, flip);
    if (w >= width::v256 && n >= 128) return engine256<Reg, MsbFirst>(p, n, r, flip);
#else
    (void)w;
#endif
    return engine128<Reg, MsbFirst>(p, n, r, flip);
}

}  // namespace

bool built(width w) noexcept {
#if defined(BRODIX1D_HAVE_WIDE_CLMUL)
    (void)w;
    return true;
#else
    return w == width::v128;
#endif
}

std::uint16_t update16(width w, const unsigned char *p, std::size_t n, std::uint16_t r, bool msb_first,
                       bool complement_first) noexcept {
    return msb_first ? run<std::uint16_t, true>(w, p, n, r, complement_first)
                     : run<std::uint16_t, false>(w, p, n, r, complement_first);
}

std::uint32_t update32(width w, const unsigned char *p, std::size_t n, std::uint32_t r, bool msb_first,
                       bool complement_first) noexcept {
    return msb_first ? run<std::uint32_t, true>(w, p, n, r, complement_first)
                     : run<std::uint32_t, false>(w, p, n, r, complement_first);
}

#else

bool built(width) noexcept { return false; }

// Never called: built() is false for every width.
std::uint16_t update16(width, const unsigned char *, std::size_t, std::uint16_t r, bool, bool) noexcept { return r; }
std::uint32_t update32(width, const unsigned char *, std::size_t, std::uint32_t r, bool, bool) noexcept { return r; }

#endif

platform::cpu_feature_set needs(width w) noexcept {
    using platform::cpu_feature;
    const platform::cpu_feature_set v128 = cpu_feature::pclmulqdq | cpu_feature::ssse3;
    const platform::cpu_feature_set v256 = v128 | cpu_feature::avx2 | cpu_feature::vpclmulqdq;
    switch (w) {
        case width::v128:
            return v128;
        case width::v256:
            return v256;
        case width::v512:
            return v256 | cpu_feature::avx512f | cpu_feature::avx512bw | cpu_feature::avx512vl;
    }
    return v128;
}

bool available(width w) noexcept { return built(w) && platform::cpu_has(needs(w)); }

}  // namespace brodix1d::crc_clmul
