// The entry points of a short-run DES form (des_short_*.cpp) over its two parts: Form::schedule(key, rk) writes
// the sixteen round keys' S-box chunks (chunk b in byte b of rk[r]) and Form::blocks<Encrypt, N>(rk, p) runs
// N <= 8 blocks at p in place, their chains interleaved.  Included by each form inside its target region, so
// that everything here is compiled for the form's instruction set; internal linkage, nothing is shared between
// forms at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/secure_wipe.h"

namespace brodix1d {
namespace {
namespace des_short {

template <class Form>
struct driver {
    // n blocks, eight at a time; the branches follow the block count only.
    template <bool Encrypt>
    static void run(const std::uint64_t *rk, unsigned char *p, std::size_t n) noexcept {
        for (; n >= 8; n -= 8, p += 64) Form::template blocks<Encrypt, 8>(rk, p);
        switch (n) {
            case 1:
                Form::template blocks<Encrypt, 1>(rk, p);
                break;
            case 2:
                Form::template blocks<Encrypt, 2>(rk, p);
                break;
            case 3:
                Form::template blocks<Encrypt, 3>(rk, p);
                break;
            case 4:
                Form::template blocks<Encrypt, 4>(rk, p);
                break;
            case 5:
                Form::template blocks<Encrypt, 5>(rk, p);
                break;
            case 6:
                Form::template blocks<Encrypt, 6>(rk, p);
                break;
            case 7:
                Form::template blocks<Encrypt, 7>(rk, p);
                break;
            default:
                break;
        }
    }

    static void ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
        std::uint64_t rk[16];
        Form::schedule(key, rk);
        if (encrypt) {
            run<true>(rk, p, n);
        } else {
            run<false>(rk, p, n);
        }
        secure_wipe(rk, sizeof rk);
    }

    // Eight blocks at a time: their ciphertexts are kept before they are decrypted in place, then each plaintext
    // is XORed with the ciphertext before it (the IV for the first); iv ends as the last ciphertext block.
    static void cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
        std::uint64_t rk[16];
        Form::schedule(key, rk);
        std::uint64_t chain;
        std::memcpy(&chain, iv, 8);
        for (std::size_t done = 0; done < n;) {
            const std::size_t m = n - done < 8 ? n - done : 8;
            unsigned char *q = p + 8 * done;
            std::uint64_t kept[8];
            std::memcpy(kept, q, 8 * m);
            run<false>(rk, q, m);
            for (std::size_t j = 0; j < m; ++j) {
                std::uint64_t w;
                std::memcpy(&w, q + 8 * j, 8);
                w ^= j == 0 ? chain : kept[j - 1];
                std::memcpy(q + 8 * j, &w, 8);
            }
            chain = kept[m - 1];
            done += m;
        }
        std::memcpy(iv, &chain, 8);
        secure_wipe(rk, sizeof rk);
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d
