// The short-run DES path on AVX2: the same round constants as the AVX-512 form (des_short_tables.h), with the
// operations AVX2 has, so that the construction also runs where Valgrind can check it (tests/ct).  Up to eight
// blocks at a time, their chains interleaved; no table in memory is indexed and no branch depends on the key,
// the data or the chaining value.
//
// The round and the round keys are des_avx2_round.h's, shared with the AVX2 chain form of CBC encryption.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_AVX2
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/chain/des_chain.h"
#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"
#include "platform/cpu_features.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "cipher/des_avx2_round.h"
#include "cipher/short_run/des_short_driver.h"

namespace brodix1d {
namespace {
namespace des_short {

struct avx2_form {
    static void schedule(const unsigned char *key, std::uint64_t *rk) noexcept { des_avx2::round_keys(key, rk); }

    // A single block on x86-64: the BMI2 chain form's round where pdep is fast, else the multiply form's; one block
    // takes less time in either than in this form's round with its crossings between vector and general
    // registers.  The 32-bit builds, which have neither, take this form's round.
    static void single(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
#if BRODIX1D_DES_CHAIN_BMI2
        if (platform::cpu_has(platform::cpu_feature::bmi2 | platform::cpu_feature::fast_pdep)) {
            des_chain_forms::block_bmi2(key, encrypt, p);
        } else {
            des_chain_forms::block_multiply(key, encrypt, p);
        }
#else
        std::uint64_t rk[16];
        schedule(key, rk);
        if (encrypt) {
            driver<avx2_form>::blocks<true, 1>(rk, p);
        } else {
            driver<avx2_form>::blocks<false, 1>(rk, p);
        }
        secure_wipe(rk, sizeof rk);
#endif
    }

    template <bool Encrypt, unsigned N>
    static void rounds(const std::uint64_t *rk, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) noexcept {
        des_avx2::constants k;
        des_avx2::load_constants(k);
        for (unsigned i = 0; i < 16; ++i) {
            __m256i key[8];
            des_avx2::round_key_vectors(rk + (Encrypt ? i : 15 - i), key);
#pragma GCC unroll 8
            for (unsigned j = 0; j < N; ++j) {
                const std::uint32_t t = l[j] ^ des_avx2::round_function(k, key, r[j]);
                l[j] = r[j];
                r[j] = t;
            }
        }
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d

BRODIX1D_DES_SHORT_ENTRY_POINTS(avx2_short, avx2_form)

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
