// CBC encryption over a chain form's two parts: Form::schedule(key, keys) fills the form's round keys
// (Form::keys) and Form::encrypt(keys, l, r) runs the sixteen rounds on halves held as des_permutation.h holds
// them (rotated left by one place), leaving L16 in l and R16 in r.  Included by each form inside its target
// region, so that everything here is compiled for the form's instruction set; internal linkage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/des_permutation.h"
#include "cipher/secure_wipe.h"

namespace brodix1d {
namespace {
namespace des_chain {

template <class Form>
void cbc_encrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    typename Form::keys keys;
    Form::schedule(key, keys);
    // IP is linear, so IP(P ^ C) = IP(P) ^ IP(C), and IP of a ciphertext block is its preoutput with the halves
    // swapped: the chain runs in the permuted form, and both permutations of a block stay off the path from one
    // block to the next.
    std::uint32_t chain_l;
    std::uint32_t chain_r;
    des_perm::initial_permutation(iv, chain_l, chain_r);
    chain_l = des_perm::rotl(chain_l, 1);
    chain_r = des_perm::rotl(chain_r, 1);
    for (std::size_t i = 0; i < n; ++i, p += 8) {
        std::uint32_t l;
        std::uint32_t r;
        des_perm::initial_permutation(p, l, r);
        l = des_perm::rotl(l, 1) ^ chain_l;
        r = des_perm::rotl(r, 1) ^ chain_r;
        Form::encrypt(keys, l, r);
        chain_l = r;
        chain_r = l;
        des_perm::final_permutation(des_perm::rotr(l, 1), des_perm::rotr(r, 1), p);
    }
    const unsigned char *last = p - 8;
    for (unsigned k = 0; k < 8; ++k) iv[k] = last[k];
    secure_wipe(&keys, sizeof keys);
}

}  // namespace des_chain
}  // namespace
}  // namespace brodix1d
