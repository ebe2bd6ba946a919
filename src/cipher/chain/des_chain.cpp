/*
 * Chooses at run time which implementation encrypts a CBC run, then hands the whole run to it.
 * Each call reads the forced form, replaces it with the best available one if it is automatic or
 * cannot run, and maps the result to a function pointer. The forced form is the only state kept
 * here.
 */
#include "cipher/chain/des_chain.h"

#include <atomic>

#include "platform/cpu_features.h"

namespace brodix1d {
namespace {

using platform::cpu_feature;
using platform::cpu_has;

// Relaxed order is enough: the value stands alone and publishes no other data.
std::atomic<des_chain_form> forced{des_chain_form::automatic};

using cbc_encrypt_fn = void (*)(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept;

cbc_encrypt_fn function_of(des_chain_form form) noexcept {
    switch (form) {
#if BRODIX1D_DES_CHAIN_BMI2
        case des_chain_form::bmi2:
            return des_chain_forms::cbc_encrypt_bmi2;
        case des_chain_form::multiply:
            return des_chain_forms::cbc_encrypt_multiply;
#endif
#if BRODIX1D_DES_CHAIN_AVX
        case des_chain_form::avx512:
            return des_chain_forms::cbc_encrypt_avx512;
        case des_chain_form::avx2:
            return des_chain_forms::cbc_encrypt_avx2;
#endif
        // Forms left out of this build land here too, so the result is never null.
        default:
            return des_chain_forms::cbc_encrypt_scalar;
    }
}

}  // namespace

bool des_chain_available(des_chain_form form) noexcept {
    switch (form) {
#if BRODIX1D_DES_CHAIN_BMI2
        case des_chain_form::bmi2:
            return cpu_has(cpu_feature::bmi2 | cpu_feature::fast_pdep);
        case des_chain_form::multiply:
            return true;
#endif
#if BRODIX1D_DES_CHAIN_AVX
        case des_chain_form::avx512:
            return cpu_has(platform::cpu_avx512_all);
        case des_chain_form::avx2:
            return cpu_has(cpu_feature::avx2);
#endif
        case des_chain_form::automatic:
        case des_chain_form::scalar:
            return true;
        // A form left out of the build reports false, so des_chain_best passes over it.
        default:
            return false;
    }
}

des_chain_form des_chain_best() noexcept {
    // Fastest first (des_bench's des/chain runs).  Asked on every call: the features switched off count at once.
    for (const des_chain_form f :
         {des_chain_form::avx512, des_chain_form::bmi2, des_chain_form::multiply, des_chain_form::avx2})
        if (des_chain_available(f)) return f;
    return des_chain_form::scalar;
}

void des_chain_force(des_chain_form form) noexcept { forced.store(form, std::memory_order_relaxed); }

void des_chain_cbc_encrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    des_chain_form form = forced.load(std::memory_order_relaxed);
    // Availability is checked again here because function_of tests only what was built, not what
    // the processor can run.
    if (form == des_chain_form::automatic || !des_chain_available(form)) form = des_chain_best();
    function_of(form)(key, iv, p, n);
}

}  // namespace brodix1d
