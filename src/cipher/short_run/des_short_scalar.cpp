// The short-run DES path on every target, for a few blocks where there is no AVX2 (a bitsliced batch costs as
// much for one block as for all of its lanes): up to eight blocks at a time with their rounds interleaved, so
// that their independent chains fill the processor's ports.  On x86-64 the round is des_select_round.h's, each
// S-box's output selected whole and spread by a multiplication (a single block takes the chain forms' path for
// one block, with pdep where it is fast); elsewhere des_scalar_round.h's rotations.  No table in memory is
// indexed and no branch depends on the key, the data or the chaining value.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/bitslice/des_lanes.h"
#include "cipher/chain/des_chain.h"
#include "cipher/des_engine.h"
#if BRODIX1D_DES_CHAIN_BMI2
#include "cipher/des_select_round.h"
#else
#include "cipher/des_scalar_round.h"
#endif
#include "cipher/short_run/des_short_driver.h"
#include "platform/cpu_features.h"

namespace brodix1d {
namespace {
namespace des_short {

#if BRODIX1D_DES_CHAIN_BMI2
inline std::uint32_t round_function(std::uint32_t r, const std::uint32_t *key) noexcept {
    return des_select::round_function<false>(r, key);
}
#else
using des_scalar::round_function;
#endif

struct scalar_form {
#if BRODIX1D_DES_CHAIN_BMI2
    // A single block: the BMI2 form's round where pdep is fast, else the multiply form's.
    static void single(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
        if (platform::cpu_has(platform::cpu_feature::bmi2 | platform::cpu_feature::fast_pdep)) {
            des_chain_forms::block_bmi2(key, encrypt, p);
        } else {
            des_chain_forms::block_multiply(key, encrypt, p);
        }
    }
#endif

    // The round keys as des_schedule lays them out (des_engine.h), one 64-bit word a round holding both halves.
    static void schedule(const unsigned char *key, std::uint64_t *rk) noexcept {
        std::uint32_t subkeys[16][2];
        des_schedule(key, subkeys);
        std::memcpy(rk, subkeys, sizeof subkeys);
        secure_wipe(subkeys, sizeof subkeys);
    }

    template <bool Encrypt, unsigned N>
    static void rounds(const std::uint64_t *rk, std::uint32_t (&l)[N], std::uint32_t (&r)[N]) noexcept {
        std::uint32_t subkeys[16][2];
        std::memcpy(subkeys, rk, sizeof subkeys);
        for (int i = 0; i < 16; i += 2) {
            const std::uint32_t *first = subkeys[Encrypt ? i : 15 - i];
            const std::uint32_t *second = subkeys[Encrypt ? i + 1 : 14 - i];
#pragma GCC unroll 8
            for (unsigned j = 0; j < N; ++j) l[j] ^= round_function(r[j], first);
#pragma GCC unroll 8
            for (unsigned j = 0; j < N; ++j) r[j] ^= round_function(l[j], second);
        }
        // In pairs of rounds the halves keep their places: l and r end as L16 and R16, as the driver takes them.
        secure_wipe(subkeys, sizeof subkeys);
    }
};

}  // namespace des_short
}  // namespace
}  // namespace brodix1d

BRODIX1D_DES_SHORT_ENTRY_POINTS(scalar_short, scalar_form)
