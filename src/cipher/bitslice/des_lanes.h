// The engines behind ECB and CBC decryption: bitsliced DES in the widest lane form that the processor offers
// (AVX-512, AVX2, SSE2, or 64-bit words on every target), chosen at run time, and for runs of a few blocks the
// short-run path (AVX-512, AVX2, or the scalar round on every target), where a batch would cost more.  Constant-time:
// no table look-up and no branch depends on the key, the data or the chaining value.
#pragma once

#include <cstddef>

#include "platform/cpu_features.h"

// The vector forms this build has, each compiled for its own instruction set and chosen at run time, so the
// build runs on any processor of its architecture:
//   BRODIX1D_DES_SSE2    the SSE2 batch form, on x86-64 and 32-bit x86;
//   BRODIX1D_DES_AVX2    the AVX2 batch form and the AVX2 short-run path, on x86-64 and 32-bit x86;
//   BRODIX1D_DES_AVX512  the AVX-512 batch forms and the AVX-512 short-run path, on x86-64 only: the 32-bit
//                        targets' tests run under an emulator without AVX-512, and a form that no test runs is
//                        not shipped.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_DES_SSE2 1
#define BRODIX1D_DES_AVX2 1
#if defined(__x86_64__)
#define BRODIX1D_DES_AVX512 1
#else
#define BRODIX1D_DES_AVX512 0
#endif
#else
#define BRODIX1D_DES_SSE2 0
#define BRODIX1D_DES_AVX2 0
#define BRODIX1D_DES_AVX512 0
#endif
//   BRODIX1D_DES_SSSE3_SHORT  the SSSE3 short-run path, on x86-64 only: its round holds two halves and their
//                        results in twelve registers beside its constants, and the 32-bit targets have eight.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_DES_SSSE3_SHORT 1
#else
#define BRODIX1D_DES_SSSE3_SHORT 0
#endif

namespace brodix1d {

// avx512_128 and avx512_256: the narrower batches of short runs, on AVX-512 VL.  avx512_short, avx2_short and
// scalar_short: not bitsliced, a few blocks at a time, each S-box look-up a bit selected inside a register
// (short_run/des_short_*.cpp), for the shortest runs; the scalar one needs nothing and serves where there is no
// AVX2.  ssse3_short: sixteen blocks byte-sliced, each S-box look-up a byte shuffle inside registers, for runs
// between the scalar one's and a bitsliced batch where there is no AVX2.
enum class des_lanes {
    automatic,
    portable,
    sse2,
    avx2,
    avx512,
    avx512_128,
    avx512_256,
    avx512_short,
    avx2_short,
    scalar_short,
    ssse3_short
};

// Whether this build has the form (automatic and portable: always).
bool des_lanes_built(des_lanes form) noexcept;

// The processor features the form needs (none for automatic and portable), whether built or not.
platform::cpu_feature_set des_lanes_needs(des_lanes form) noexcept;

// Whether this build and this processor can run the form (automatic and portable always can): the features
// switched off (platform::cpu_features_switch_off) count as absent from the next call on.
bool des_lanes_available(des_lanes form) noexcept;

// The widest form available: what automatic stands for.
des_lanes des_lanes_best() noexcept;

// Test hook: every run from now on goes through the given form only (automatic: the usual choice).  The form
// must be available; should its features be switched off later, the usual choice takes over.
void des_lanes_force(des_lanes form) noexcept;

// ECB over n blocks at p in place, in the given direction.
void des_lanes_ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;

// CBC decryption over n blocks at p in place, chained from iv; iv ends as the last ciphertext block.
void des_lanes_cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;

// The forms one by one, for the dispatcher: those that this build has.  The benchmark compiles the batch forms
// a second time under another namespace name, with the earlier S-box circuits, to compare the two.
#ifndef BRODIX1D_DES_FORM_NAMESPACE
#define BRODIX1D_DES_FORM_NAMESPACE des_form
#endif
namespace BRODIX1D_DES_FORM_NAMESPACE {
void ecb_portable(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_portable(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_scalar_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_scalar_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#if BRODIX1D_DES_SSSE3_SHORT
void ecb_ssse3_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_ssse3_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_SSE2
void ecb_sse2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_sse2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_AVX2
void ecb_avx2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx2_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_AVX512
void ecb_avx512(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_128(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_128(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_256(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_256(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
void ecb_avx512_short(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512_short(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
}  // namespace BRODIX1D_DES_FORM_NAMESPACE

}  // namespace brodix1d
