// The engines behind ECB and CBC decryption: bitsliced DES in the widest lane form that the processor offers
// (AVX-512, AVX2, SSE2, or 64-bit words on every target), chosen at run time, and for runs of a few blocks the
// short-run path (AVX-512 or AVX2), where a batch would cost more.  Constant-time: no table look-up and no branch
// depends on the key, the data or the chaining value.
#pragma once

#include <cstddef>

// The vector forms this build has: SSE2 on every x86-64 target; AVX2 and AVX-512 on x86-64 outside Windows, whose
// 64-bit calling convention cannot align the wider vectors on the stack.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_DES_SSE2 1
#if !defined(_WIN32)
#define BRODIX1D_DES_AVX 1
#else
#define BRODIX1D_DES_AVX 0
#endif
#else
#define BRODIX1D_DES_SSE2 0
#define BRODIX1D_DES_AVX 0
#endif

namespace brodix1d {

// avx512_128 and avx512_256: the narrower batches of short runs, on AVX-512 VL.  avx512_short and avx2_short:
// not bitsliced, a few blocks at a time, each S-box look-up a bit selected inside a register
// (des_short_*.cpp), for the shortest runs.
enum class des_lanes { automatic, portable, sse2, avx2, avx512, avx512_128, avx512_256, avx512_short, avx2_short };

// Whether this build and this processor can run the form (automatic and portable always can).
bool des_lanes_available(des_lanes form) noexcept;

// The widest form available: what automatic stands for.
des_lanes des_lanes_best() noexcept;

// Test hook: every run from now on goes through the given form only (automatic: the usual choice).  The form
// must be available.
void des_lanes_force(des_lanes form) noexcept;

// ECB over n blocks at p in place, in the given direction.
void des_lanes_ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;

// CBC decryption over n blocks at p in place, chained from iv; iv ends as the last ciphertext block.
void des_lanes_cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;

// The forms one by one, for the dispatcher: those that this build has.
namespace des_form {
void ecb_portable(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_portable(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#if BRODIX1D_DES_SSE2
void ecb_sse2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_sse2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_AVX
void ecb_avx2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_128(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_128(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_256(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_256(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx2_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
}  // namespace des_form

}  // namespace brodix1d
