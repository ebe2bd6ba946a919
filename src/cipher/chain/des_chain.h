// CBC encryption, one block at a time (each block needs the ciphertext of the one before), on a constant-time
// round: no table look-up and no branch depends on the key, the IV or the data.  The form is chosen at run time
// by what the processor offers (platform/cpu_features.h): the AVX-512 bit shuffles, AVX2 variable shifts, or the
// scalar form in general registers that every target has.
#pragma once

#include <cstddef>

// The vector forms this build has: x86-64 with GCC or Clang (on Windows the module is assembled with unaligned
// vector moves only, since its stack holds 16-byte alignment at most).  The 32-bit builds keep the scalar form.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_DES_CHAIN_AVX 1
#define BRODIX1D_DES_CHAIN_BMI2 1
#else
#define BRODIX1D_DES_CHAIN_AVX 0
#define BRODIX1D_DES_CHAIN_BMI2 0
#endif

namespace brodix1d {

// scalar: des_scalar_round.h in general registers (every target).  bmi2: each S-box's output fetched whole from
// four words by conditional moves, a shift and a bit deposit (x86-64 with a fast pdep).  avx2: the S-box bits selected
// by variable shifts in four 64-bit lanes.  avx512: the S-box bits selected by multishifts (AVX-512 VBMI, BW,
// BITALG), the halves kept expanded in vector registers.  multiply: the BMI2 form's selection without BMI2, each
// output spread to its places by a multiplication (any x86-64; where pdep is slow or absent).
enum class des_chain_form { automatic, scalar, bmi2, avx2, avx512, multiply };

// Whether this build and this processor (less the features switched off) can run the form; automatic and scalar
// always can.
bool des_chain_available(des_chain_form form) noexcept;

// The form that automatic stands for now: the fastest available.
des_chain_form des_chain_best() noexcept;

// Test hook: every CBC encryption from now on runs in the given form (automatic: the usual choice).  A form that
// is not available falls back to the usual choice.
void des_chain_force(des_chain_form form) noexcept;

// CBC encryption of n blocks at p in place, chained from iv; iv ends as the last ciphertext block.
void des_chain_cbc_encrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;

// The forms one by one, for the dispatcher: those that this build has.
namespace des_chain_forms {
void cbc_encrypt_scalar(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#if BRODIX1D_DES_CHAIN_BMI2
void cbc_encrypt_bmi2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void cbc_encrypt_multiply(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
// One block at p in place, on the BMI2 form's round or the multiply form's: the short-run path's AVX2 and scalar
// forms take them for a single block (the BMI2 one where the processor has a fast pdep).
void block_bmi2(const unsigned char *key, bool encrypt, unsigned char *p) noexcept;
void block_multiply(const unsigned char *key, bool encrypt, unsigned char *p) noexcept;
#endif
#if BRODIX1D_DES_CHAIN_AVX
void cbc_encrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void cbc_encrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
// One block at p in place, on the AVX-512 chain form's round: the short-run path's AVX-512 form takes it for a
// single block, where one block's latency is all there is.
void block_avx512(const unsigned char *key, bool encrypt, unsigned char *p) noexcept;
#endif
}  // namespace des_chain_forms

}  // namespace brodix1d
