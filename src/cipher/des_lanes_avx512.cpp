// The bitsliced engine on 512-bit vectors: 512 blocks a batch.  Built for x86-64 outside Windows (whose 64-bit
// calling convention cannot align the wider vectors on the stack); chosen only when the processor has avx512f.
#include <cstddef>
#include <cstdint>

#include "cipher/des_lanes.h"

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_WIN32)
#include <immintrin.h>

// Everything of the form from here on is compiled for avx512f; the standard headers above are not.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12's AVX-512 intrinsics start some results from an undefined register and then warn about it.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define DES_LANE lane512
#define DES_VEC __m512i
#define DES_P _mm512
#define DES_SI si512
#define DES_SET1 _mm512_set1_epi64
#include "cipher/des_lanes_x86.h"

namespace brodix1d::des_form {

void ecb_avx512(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    bitslice::ecb<lane512>(key, encrypt, p, n);
}

void cbc_decrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    bitslice::cbc_decrypt<lane512>(key, iv, p, n);
}

}  // namespace brodix1d::des_form

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace brodix1d::des_form {
void ecb_avx512(const unsigned char *, bool, unsigned char *, std::size_t) noexcept {}
void cbc_decrypt_avx512(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept {}
}  // namespace brodix1d::des_form

#endif
