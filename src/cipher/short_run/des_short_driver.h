// The entry points of a short-run DES form (des_short_*.cpp) over its two parts: Form::schedule(key, rk) writes
// the sixteen round keys' S-box chunks (chunk b in byte b of rk[r]) and Form::rounds<Encrypt, N>(rk, l, r) runs
// the sixteen rounds of N <= 8 blocks, their chains interleaved, on halves held as des_permutation.h holds them
// (rotated left by one place).  Included by each form inside its target region, so
// that everything here is compiled for the form's instruction set; internal linkage, nothing is shared between
// forms at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_permutation.h"
#include "cipher/secure_wipe.h"
#include "cipher/short_run/des_cbc_batches.h"

namespace brodix1d {
namespace {
namespace des_short {

// A form that also has a path of its own for a single block (Form::single(key, encrypt, p)).
template <class Form>
concept single_block_form = requires(const unsigned char *key, unsigned char *p) {
    Form::single(key, true, p);
};

template <class Form>
struct driver {
    // N blocks at p in place.
    template <bool Encrypt, unsigned N>
    static void blocks(const std::uint64_t *rk, unsigned char *p) noexcept {
        std::uint32_t l[N], r[N];
#pragma GCC unroll 8
        for (unsigned j = 0; j < N; ++j) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * j, 8);  // x86: the little-endian word
            des_perm::initial_permutation(w, l[j], r[j]);
            l[j] = des_perm::rotl(l[j], 1);
            r[j] = des_perm::rotl(r[j], 1);
        }
        Form::template rounds<Encrypt, N>(rk, l, r);
        // l and r are L16 and R16; the final permutation takes them in that order.
#pragma GCC unroll 8
        for (unsigned j = 0; j < N; ++j) {
            const std::uint64_t w = des_perm::final_permutation(des_perm::rotr(l[j], 1), des_perm::rotr(r[j], 1));
            std::memcpy(p + 8 * j, &w, 8);
        }
    }

    // n blocks, eight at a time; the branches follow the block count only.
    template <bool Encrypt>
    static void run(const std::uint64_t *rk, unsigned char *p, std::size_t n) noexcept {
        for (; n >= 8; n -= 8, p += 64) blocks<Encrypt, 8>(rk, p);
        switch (n) {
            case 1:
                blocks<Encrypt, 1>(rk, p);
                break;
            case 2:
                blocks<Encrypt, 2>(rk, p);
                break;
            case 3:
                blocks<Encrypt, 3>(rk, p);
                break;
            case 4:
                blocks<Encrypt, 4>(rk, p);
                break;
            case 5:
                blocks<Encrypt, 5>(rk, p);
                break;
            case 6:
                blocks<Encrypt, 6>(rk, p);
                break;
            case 7:
                blocks<Encrypt, 7>(rk, p);
                break;
            default:
                break;
        }
    }

    static void ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
        if constexpr (single_block_form<Form>) {
            if (n == 1) {
                Form::single(key, encrypt, p);
                return;
            }
        }
        std::uint64_t rk[16];
        Form::schedule(key, rk);
        if (encrypt) {
            run<true>(rk, p, n);
        } else {
            run<false>(rk, p, n);
        }
        secure_wipe(rk, sizeof rk);
    }

    // Eight blocks at a time (des_cbc_batches.h).
    static void cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
        if constexpr (single_block_form<Form>) {
            if (n == 1) {
                std::uint64_t kept, chain, w;
                std::memcpy(&kept, p, 8);
                std::memcpy(&chain, iv, 8);
                Form::single(key, false, p);
                std::memcpy(&w, p, 8);
                w ^= chain;
                std::memcpy(p, &w, 8);
                std::memcpy(iv, &kept, 8);
                return;
            }
        }
        std::uint64_t rk[16];
        Form::schedule(key, rk);
        cbc_decrypt_batches<8>(iv, p, n, [&](unsigned char *q, std::size_t m) { run<false>(rk, q, m); });
        secure_wipe(rk, sizeof rk);
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d

// The form's two entry points in des_form (des_lanes.h), named ecb_NAME and cbc_decrypt_NAME.
#define BRODIX1D_DES_SHORT_ENTRY_POINTS(NAME, FORM)                                                                  \
    namespace brodix1d::des_form {                                                                                   \
    void ecb_##NAME(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {              \
        des_short::driver<des_short::FORM>::ecb(key, encrypt, p, n);                                                 \
    }                                                                                                                \
    void cbc_decrypt_##NAME(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept { \
        des_short::driver<des_short::FORM>::cbc_decrypt(key, iv, p, n);                                              \
    }                                                                                                                \
    }
