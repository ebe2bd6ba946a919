// The bitsliced engine on 128-bit SSE2 vectors: 128 blocks a batch, on every x86-64 target.
#include <cstddef>
#include <cstdint>

#include "cipher/des_lanes.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>

// Defined before the include, which pastes them into intrinsic names: _mm, _and_ and si128 give
// _mm_and_si128.
#define DES_LANE lane128
#define DES_VEC __m128i
#define DES_P _mm
#define DES_SI si128
#define DES_SET1 _mm_set1_epi64x
#include "cipher/des_lanes_x86.h"

namespace brodix1d::des_form {

// n may be below 128: the dispatcher also sends a tail here, such as 100 blocks.
void ecb_sse2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    bitslice::ecb<lane128>(key, encrypt, p, n);
}

// iv must end as the last ciphertext block, since a following tail call chains from it.
void cbc_decrypt_sse2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    bitslice::cbc_decrypt<lane128>(key, iv, p, n);
}

}  // namespace brodix1d::des_form

#else

namespace brodix1d::des_form {
// Empty bodies for other targets, where the dispatcher's table has no sse2 entry.
void ecb_sse2(const unsigned char *, bool, unsigned char *, std::size_t) noexcept {}
void cbc_decrypt_sse2(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept {}
}  // namespace brodix1d::des_form

#endif
