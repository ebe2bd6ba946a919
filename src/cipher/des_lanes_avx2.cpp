// The bitsliced engine on 256-bit vectors: 256 blocks a batch.  Built for x86-64 outside Windows (whose 64-bit
// calling convention cannot align the wider vectors on the stack); chosen only when the processor has avx2.
#include <cstddef>
#include <cstdint>

#include "cipher/des_lanes.h"

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_WIN32)
#include <immintrin.h>

// Everything of the form from here on is compiled for avx2; the standard headers above are not.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define DES_LANE lane256
#define DES_VEC __m256i
#define DES_P _mm256
#define DES_SI si256
#define DES_SET1 _mm256_set1_epi64x
#include "cipher/des_lanes_x86.h"

namespace brodix1d::des_form {

void ecb_avx2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    bitslice::ecb<lane256>(key, encrypt, p, n);
}

void cbc_decrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    bitslice::cbc_decrypt<lane256>(key, iv, p, n);
}

}  // namespace brodix1d::des_form

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace brodix1d::des_form {
void ecb_avx2(const unsigned char *, bool, unsigned char *, std::size_t) noexcept {}
void cbc_decrypt_avx2(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept {}
}  // namespace brodix1d::des_form

#endif
