// One x86 vector lane form of the bitsliced engine, written out by the macros of the including file:
// DES_LANE (the type's name), DES_VEC (the intrinsic type), DES_P (the intrinsic prefix: _mm, _mm256, _mm512),
// DES_SI (the suffix of whole-register operations: si128, si256, si512), DES_SET1 (the broadcast of a 64-bit word).
// Included inside the form's target region, after the standard headers.
#define DES_CAT2(a, b) a##b
#define DES_CAT(a, b) DES_CAT2(a, b)
#define DES_OP(name) DES_CAT(DES_P, name)
#define DES_SI_OP(name) DES_CAT(DES_CAT(DES_P, name), DES_SI)

namespace brodix1d {
namespace {

struct DES_LANE {
    DES_VEC v;
    static DES_LANE all(std::uint64_t w) noexcept { return {DES_SET1(static_cast<long long>(w))}; }
};
inline DES_LANE operator&(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_and_)(a.v, b.v)}; }
inline DES_LANE operator|(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_or_)(a.v, b.v)}; }
inline DES_LANE operator^(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_xor_)(a.v, b.v)}; }
inline DES_LANE operator~(DES_LANE a) noexcept { return {DES_SI_OP(_xor_)(a.v, DES_SET1(-1))}; }
// a & ~b
inline DES_LANE andn(DES_LANE a, DES_LANE b) noexcept { return {DES_SI_OP(_andnot_)(b.v, a.v)}; }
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

#include "cipher/des_bitslice.h"

#undef DES_CAT2
#undef DES_CAT
#undef DES_OP
#undef DES_SI_OP
