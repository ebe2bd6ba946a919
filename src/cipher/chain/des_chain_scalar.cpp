// The scalar chain form: the constant-time rounds of des_scalar_round.h on the round keys of des_schedule, in
// general registers.  The floor that every target has, plain i686 included.
#include <cstddef>
#include <cstdint>

#include "cipher/chain/des_chain.h"
#include "cipher/chain/des_chain_driver.h"
#include "cipher/des_engine.h"
#include "cipher/des_scalar_round.h"

namespace brodix1d {
namespace {
namespace des_chain {

struct scalar_form {
    struct keys {
        std::uint32_t subkeys[16][2];
    };
    static void schedule(const unsigned char *key, keys &k) noexcept { des_schedule(key, k.subkeys); }
    static void encrypt(const keys &k, std::uint32_t &l, std::uint32_t &r) noexcept {
        des_scalar::rounds<true>(k.subkeys, l, r);
    }
};

}  // namespace des_chain
}  // namespace

void des_chain_forms::cbc_encrypt_scalar(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                         std::size_t n) noexcept {
    des_chain::cbc_encrypt<des_chain::scalar_form>(key, iv, p, n);
}

}  // namespace brodix1d
