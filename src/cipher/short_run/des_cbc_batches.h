// CBC decryption over a form that decrypts up to Width blocks in place at a time: each batch's ciphertexts are
// kept before it is decrypted, then each plaintext is XORed with the ciphertext before it (the IV for the first);
// iv ends as the last ciphertext block.  Included by a form inside its target region, so that the loop is
// compiled for the form's instruction set; internal linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brodix1d {
namespace {
namespace des_short {

// decrypt(q, m): the ECB decryption of the m <= Width blocks at q, in place.
template <std::size_t Width, class Decrypt>
void cbc_decrypt_batches(unsigned char *iv, unsigned char *p, std::size_t n, Decrypt &&decrypt) noexcept {
    std::uint64_t chain;
    std::memcpy(&chain, iv, 8);
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = n - done < Width ? n - done : Width;
        unsigned char *q = p + 8 * done;
        std::uint64_t kept[Width];
        std::memcpy(kept, q, 8 * m);
        decrypt(q, m);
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
}

}  // namespace des_short
}  // namespace
}  // namespace brodix1d
