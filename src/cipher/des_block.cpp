/*
 * Encrypts or decrypts one eight-byte block in place, using the round keys already present in the
 * request.
 */
#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_permutation.h"
#include "cipher/des_scalar_round.h"

namespace brodix1d {

void des_block(const des_request &req, unsigned char *block) noexcept {
    std::uint32_t l;
    std::uint32_t r;
    des_perm::initial_permutation(block, l, r);
    // The rounds work on halves rotated left by one, undone before the final permutation.
    l = des_perm::rotl(l, 1);
    r = des_perm::rotl(r, 1);
    // Any nonzero direction decrypts.
    if (req.direction == 0) {
        des_scalar::rounds<true>(req.subkeys, l, r);
    } else {
        des_scalar::rounds<false>(req.subkeys, l, r);
    }
    des_perm::final_permutation(des_perm::rotr(l, 1), des_perm::rotr(r, 1), block);
}

}  // namespace brodix1d
