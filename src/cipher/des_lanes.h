// The batch engine behind ECB and CBC decryption: bitsliced DES in the widest lane form that the processor
// offers (AVX-512, AVX2, SSE2, or 64-bit words on every target), chosen at run time.  Constant-time: no table
// look-up and no branch depends on the key, the data or the chaining value.
#pragma once

#include <cstddef>

namespace brodix1d {

enum class des_lanes { automatic, portable, sse2, avx2, avx512 };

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

// The forms one by one, for the dispatcher; each exists in every build and is a no-op where it cannot run.
namespace des_form {
void ecb_portable(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_portable(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_sse2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_sse2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
}  // namespace des_form

}  // namespace brodix1d
