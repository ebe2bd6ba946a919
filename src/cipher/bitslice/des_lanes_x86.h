// One x86 vector lane form of the bitsliced engine and its two entry points, written out by the macros of the
// including file: DES_FORM (the form's name in des_form: sse2, avx2, avx512), DES_TARGET (the instruction set
// to compile for, a string; none for SSE2 on x86-64, where every processor has it), DES_LANE (the lane type's name),
// DES_VEC (the intrinsic type), DES_P (the intrinsic prefix: _mm, _mm256, _mm512), DES_SI (the suffix of
// whole-register operations: si128, si256, si512), DES_SET1 (the broadcast of a 64-bit word), and DES_TERNARY (the
// three-input logic intrinsic, where the form has one: its S-boxes then run as three-input circuits).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "cipher/bitslice/des_lanes.h"

#define DES_CAT2(a, b) a##b
#define DES_CAT(a, b) DES_CAT2(a, b)
#define DES_OP(name) DES_CAT(DES_P, name)
#define DES_SI_OP(name) DES_CAT(DES_CAT(DES_P, name), DES_SI)
#define DES_PRAGMA_TEXT(...) _Pragma(#__VA_ARGS__)
#define DES_PRAGMA(...) DES_PRAGMA_TEXT(__VA_ARGS__)

// Everything of the form from here on is compiled for its instruction set; the standard headers above are not,
// so no code that other forms share can pick up instructions that only this form may run.
#ifdef DES_TARGET
#if defined(__clang__)
DES_PRAGMA(clang attribute push(__attribute__((target(DES_TARGET))), apply_to = function))
#else
DES_PRAGMA(GCC push_options)
DES_PRAGMA(GCC target(DES_TARGET))
// GCC 12's AVX-512 intrinsics start some results from an undefined register and then warn about it.
DES_PRAGMA(GCC diagnostic push)
DES_PRAGMA(GCC diagnostic ignored "-Wuninitialized")
DES_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized")
#endif
#endif

namespace brodix1d {
namespace {

struct DES_LANE {
#ifdef DES_TERNARY
    static constexpr bool ternary_gates = true;
#else
    static constexpr bool ternary_gates = false;
#endif
    DES_VEC v;
    static DES_LANE all(std::uint64_t w) noexcept { return {DES_SET1(static_cast<long long>(w))}; }
};
inline DES_LANE operator&(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_and_)(a.v, b.v)}; }
inline DES_LANE operator|(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_or_)(a.v, b.v)}; }
inline DES_LANE operator^(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_xor_)(a.v, b.v)}; }
inline DES_LANE operator~(DES_LANE a) noexcept { return {DES_SI_OP(_xor_)(a.v, DES_SET1(-1))}; }
// a & ~b
inline DES_LANE andn(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_andnot_)(b.v, a.v)}; }
#ifdef DES_TERNARY
// Any function F of three inputs: bit a << 2 | b << 1 | c of F, in one instruction.
template <int F>
inline DES_LANE ternary(DES_LANE a, DES_LANE b, DES_LANE c) noexcept {
    return {DES_TERNARY(a.v, b.v, c.v, F)};
}
#endif
template <unsigned N>
inline DES_LANE shr(DES_LANE a) noexcept {
    return {DES_OP(_srli_epi64)(a.v, N)};
}
template <unsigned N>
inline DES_LANE shl(DES_LANE a) noexcept {
    return {DES_OP(_slli_epi64)(a.v, N)};
}
template <typename V>
inline V load(const unsigned char *p) noexcept {
    return {DES_SI_OP(_loadu_)(reinterpret_cast<const DES_VEC *>(p))};
}
inline void store(unsigned char *p, DES_LANE a) noexcept { DES_SI_OP(_storeu_)(reinterpret_cast<DES_VEC *>(p), a.v); }

}  // namespace
}  // namespace brodix1d

#include "cipher/bitslice/des_bitslice.h"

namespace brodix1d::BRODIX1D_DES_FORM_NAMESPACE {

void DES_CAT(ecb_, DES_FORM)(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    bitslice::ecb<DES_LANE>(key, encrypt, p, n);
}

void DES_CAT(cbc_decrypt_, DES_FORM)(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                     std::size_t n) noexcept {
    bitslice::cbc_decrypt<DES_LANE>(key, iv, p, n);
}

}  // namespace brodix1d::BRODIX1D_DES_FORM_NAMESPACE

#ifdef DES_TARGET
#if defined(__clang__)
DES_PRAGMA(clang attribute pop)
#else
DES_PRAGMA(GCC diagnostic pop)
DES_PRAGMA(GCC pop_options)
#endif
#endif

#undef DES_CAT2
#undef DES_CAT
#undef DES_OP
#undef DES_SI_OP
#undef DES_PRAGMA
#undef DES_PRAGMA_TEXT
