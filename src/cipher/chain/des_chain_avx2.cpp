// The AVX2 chain form: one block's round, each S-box output bit selected from its 64-bit truth table
// (des_short_tables.h) by a variable shift, four output bits to a vector.  The construction runs where Valgrind
// can check it (tests/ct).
//
// The round and the round keys are des_avx2_round.h's, shared with the short-run path's AVX2 form; here the
// round keys are laid out for the vectors once per call.
#include "cipher/chain/des_chain.h"

#if BRODIX1D_DES_CHAIN_AVX
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "cipher/chain/des_chain_driver.h"
#include "cipher/des_avx2_round.h"

namespace brodix1d {
namespace {
namespace des_chain {

struct avx2_form {
    // Round r's chunks, laid out for the round's eight vectors.
    struct keys {
        __m256i chunk[16][8];
    };

    static void schedule(const unsigned char *key, keys &ks) noexcept {
        alignas(32) std::uint64_t rk[16];
        des_avx2::round_keys(key, rk);
        for (unsigned i = 0; i < 16; ++i) des_avx2::round_key_vectors(rk + i, ks.chunk[i]);
        secure_wipe(rk, sizeof rk);
    }

    static void encrypt(const keys &ks, std::uint32_t &l, std::uint32_t &r) noexcept {
        des_avx2::constants k;
        des_avx2::load_constants(k);
        std::uint32_t a = l, b = r;
        for (unsigned i = 0; i < 16; ++i) {
            const std::uint32_t t = a ^ des_avx2::round_function(k, ks.chunk[i], b);
            a = b;
            b = t;
        }
        l = a;
        r = b;
    }
};

}  // namespace des_chain
}  // namespace

void des_chain_forms::cbc_encrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                       std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::avx2_form>(key, iv, p, n);
}

}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
