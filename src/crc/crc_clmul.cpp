#include "crc/crc_clmul.h"

#include "crc/crc_params.h"
#include "crc/crc_slicing.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define BRODIX1D_HAVE_CLMUL 1
#include <immintrin.h>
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

struct engine_constants {
    fold_pair by4, by1;
};

constexpr engine_constants make_constants(std::uint64_t poly, int w, bool msb_first) {
    return {fold_constants(4, poly, w, msb_first), fold_constants(1, poly, w, msb_first)};
}

constexpr engine_constants msb16 = make_constants(crc16_poly_msb, 16, true);
constexpr engine_constants lsb16 = make_constants(crc16_poly_msb, 16, false);
constexpr engine_constants msb32 = make_constants(crc32_poly_msb, 32, true);
constexpr engine_constants lsb32 = make_constants(crc32_poly_msb, 32, false);

#define BRODIX1D_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

BRODIX1D_CLMUL_TARGET inline __m128i pair(const fold_pair &k) {
    return _mm_set_epi64x(static_cast<long long>(k.hi), static_cast<long long>(k.lo));
}

// Most significant bit first: the bytes are reversed so that the register's top bit is the first data bit.
template <bool MsbFirst>
BRODIX1D_CLMUL_TARGET inline __m128i load(const unsigned char *p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if constexpr (MsbFirst)
        return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    else
        return v;
}

template <bool MsbFirst>
BRODIX1D_CLMUL_TARGET inline void store(unsigned char *p, __m128i v) {
    if constexpr (MsbFirst)
        v = _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// Both orders pair the low qwords and the high qwords of block and constants (see fold_constants).
BRODIX1D_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

template <typename Reg, bool MsbFirst>
BRODIX1D_CLMUL_TARGET Reg update(const Reg *set, const engine_constants &c, const unsigned char *p, std::size_t n,
                                 Reg r) {
    constexpr int w = crc_slicing::width<Reg>;
    // The register enters as a change of the first data bits: most significant bit first at the top of the
    // first block, least significant bit first at its bottom.
    const std::uint64_t init = r;
    const __m128i seed = MsbFirst ? _mm_set_epi64x(static_cast<long long>(init << (64 - w)), 0)
                                  : _mm_set_epi64x(0, static_cast<long long>(init));
    __m128i a0 = _mm_xor_si128(load<MsbFirst>(p), seed);
    __m128i a1 = load<MsbFirst>(p + 16);
    __m128i a2 = load<MsbFirst>(p + 32);
    __m128i a3 = load<MsbFirst>(p + 48);
    p += 64;
    n -= 64;
    const __m128i k4 = pair(c.by4);
    while (n >= 64) {
        a0 = _mm_xor_si128(fold(a0, k4), load<MsbFirst>(p));
        a1 = _mm_xor_si128(fold(a1, k4), load<MsbFirst>(p + 16));
        a2 = _mm_xor_si128(fold(a2, k4), load<MsbFirst>(p + 32));
        a3 = _mm_xor_si128(fold(a3, k4), load<MsbFirst>(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i k1 = pair(c.by1);
    a1 = _mm_xor_si128(fold(a0, k1), a1);
    a2 = _mm_xor_si128(fold(a1, k1), a2);
    __m128i acc = _mm_xor_si128(fold(a2, k1), a3);
    while (n >= 16) {
        acc = _mm_xor_si128(fold(acc, k1), load<MsbFirst>(p));
        p += 16;
        n -= 16;
    }
    // The last folded block is an ordinary 16-byte message for the table set, from a zero register.
    alignas(16) unsigned char last[16];
    store<MsbFirst>(last, acc);
    const Reg folded = crc_slicing::update<Reg>(set, last, sizeof last, Reg{0}, MsbFirst);
    return crc_slicing::update<Reg>(set, p, n, folded, MsbFirst);
}

}  // namespace

bool available() noexcept {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return has;
}

std::uint16_t update16(const std::uint16_t *set, const unsigned char *p, std::size_t n, std::uint16_t r,
                       bool msb_first) noexcept {
    return msb_first ? update<std::uint16_t, true>(set, msb16, p, n, r)
                     : update<std::uint16_t, false>(set, lsb16, p, n, r);
}

std::uint32_t update32(const std::uint32_t *set, const unsigned char *p, std::size_t n, std::uint32_t r,
                       bool msb_first) noexcept {
    return msb_first ? update<std::uint32_t, true>(set, msb32, p, n, r)
                     : update<std::uint32_t, false>(set, lsb32, p, n, r);
}

#else

bool available() noexcept { return false; }

std::uint16_t update16(const std::uint16_t *set, const unsigned char *p, std::size_t n, std::uint16_t r,
                       bool msb_first) noexcept {
    return crc_slicing::update<std::uint16_t>(set, p, n, r, msb_first);
}

std::uint32_t update32(const std::uint32_t *set, const unsigned char *p, std::size_t n, std::uint32_t r,
                       bool msb_first) noexcept {
    return crc_slicing::update<std::uint32_t>(set, p, n, r, msb_first);
}

#endif

}  // namespace brodix1d::crc_clmul
