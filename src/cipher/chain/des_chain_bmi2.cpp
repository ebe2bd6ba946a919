// The BMI2 and multiply chain forms: the round of des_select_round.h, which fetches each S-box's whole output at
// once, in general registers.  The BMI2 form spreads it by pdep, where pdep is fast; the multiply form by a
// multiplication, on any x86-64.
#include "cipher/chain/des_chain.h"

#if BRODIX1D_DES_CHAIN_BMI2
#include <cstddef>
#include <cstdint>

#include "cipher/chain/des_chain_driver.h"
#include "cipher/des_engine.h"
#include "cipher/des_permutation.h"
#include "cipher/des_select_round.h"

namespace brodix1d {
namespace {
namespace des_chain {

using des_select::round_function;

template <bool Pdep>
struct select_form {
    struct keys {
        std::uint32_t subkeys[16][2];
    };
    static void schedule(const unsigned char *key, keys &k) noexcept { des_schedule(key, k.subkeys); }
    // Round keys 1 to 16 to encrypt, 16 down to 1 to decrypt.
    template <bool Encrypt = true>
    static void encrypt(const keys &k, std::uint32_t &l, std::uint32_t &r) noexcept {
        for (int i = 0; i < 16; i += 2) {
            l ^= round_function<Pdep>(r, k.subkeys[Encrypt ? i : 15 - i]);
            r ^= round_function<Pdep>(l, k.subkeys[Encrypt ? i + 1 : 14 - i]);
        }
    }
};
using bmi2_form = select_form<true>;
using multiply_form = select_form<false>;

}  // namespace des_chain
}  // namespace

void des_chain_forms::cbc_encrypt_bmi2(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                       std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::bmi2_form>(key, iv, p, n);
}

void des_chain_forms::cbc_encrypt_multiply(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                           std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::multiply_form>(key, iv, p, n);
}

namespace {
namespace des_chain {

template <class Form>
void block(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
    typename Form::keys keys;
    Form::schedule(key, keys);
    std::uint32_t l;
    std::uint32_t r;
    des_perm::initial_permutation(p, l, r);
    l = des_perm::rotl(l, 1);
    r = des_perm::rotl(r, 1);
    if (encrypt) {
        Form::template encrypt<true>(keys, l, r);
    } else {
        Form::template encrypt<false>(keys, l, r);
    }
    des_perm::final_permutation(des_perm::rotr(l, 1), des_perm::rotr(r, 1), p);
    secure_wipe(&keys, sizeof keys);
}

}  // namespace des_chain
}  // namespace

void des_chain_forms::block_bmi2(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
    des_chain::block<des_chain::bmi2_form>(key, encrypt, p);
}

void des_chain_forms::block_multiply(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
    des_chain::block<des_chain::multiply_form>(key, encrypt, p);
}

}  // namespace brodix1d
#endif
