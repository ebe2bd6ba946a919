#include "cipher/des_lanes.h"

#include <atomic>

namespace brodix1d {
namespace {

struct form_entry {
    des_lanes form;
    std::size_t batch;  // blocks in one batch
    void (*ecb)(const unsigned char *, bool, unsigned char *, std::size_t) noexcept;
    void (*cbc_decrypt)(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept;
};

#if BRODIX1D_DES_AVX
// Runs of up to this many blocks cost less one block chain at a time than in one bitsliced batch (des_bench's
// des/form runs): on AVX-512, 24 blocks about even with a 128-lane batch (~1.1 us), 8 blocks a third of it; the
// AVX2 form, for processors without the AVX-512 one, 16 blocks about even with the narrowest batch there.
constexpr std::size_t short_run = 24;
constexpr std::size_t avx2_short_run = 16;
#endif

// Narrowest first; of two forms of one width, the one preferred for short runs first.
constexpr form_entry forms[] = {
    {des_lanes::portable, 64, des_form::ecb_portable, des_form::cbc_decrypt_portable},
#if BRODIX1D_DES_AVX
    {des_lanes::avx512_short, short_run, des_form::ecb_avx512_short, des_form::cbc_decrypt_avx512_short},
    {des_lanes::avx2_short, avx2_short_run, des_form::ecb_avx2_short, des_form::cbc_decrypt_avx2_short},
    {des_lanes::avx512_128, 128, des_form::ecb_avx512_128, des_form::cbc_decrypt_avx512_128},
#endif
#if BRODIX1D_DES_SSE2
    {des_lanes::sse2, 128, des_form::ecb_sse2, des_form::cbc_decrypt_sse2},
#endif
#if BRODIX1D_DES_AVX
    {des_lanes::avx512_256, 256, des_form::ecb_avx512_256, des_form::cbc_decrypt_avx512_256},
    {des_lanes::avx2, 256, des_form::ecb_avx2, des_form::cbc_decrypt_avx2},
    {des_lanes::avx512, 512, des_form::ecb_avx512, des_form::cbc_decrypt_avx512},
#endif
};

bool cpu_has(des_lanes form) noexcept {
    switch (form) {
        case des_lanes::sse2:
            return BRODIX1D_DES_SSE2;
#if BRODIX1D_DES_AVX
        case des_lanes::avx2:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
        case des_lanes::avx512:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f");
        case des_lanes::avx512_128:
        case des_lanes::avx512_256:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
        case des_lanes::avx2_short:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
        case des_lanes::avx512_short:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
                   __builtin_cpu_supports("avx512bitalg") && __builtin_cpu_supports("bmi2");
#endif
        default:
            return form == des_lanes::automatic || form == des_lanes::portable;
    }
}

std::atomic<des_lanes> forced{des_lanes::automatic};

const form_entry &entry(des_lanes form) noexcept {
    for (const form_entry &f : forms)
        if (f.form == form) return f;
    return forms[0];
}

// The form for a run of n blocks: the forced one, or else the narrowest available form that takes all n blocks
// in one batch (a short buffer pays for a narrow batch only), or the widest available for longer runs.  The
// 64-bit form is the last resort: a batch of it costs more than a batch of any vector form.
const form_entry &choose(std::size_t n) noexcept {
    const des_lanes f = forced.load(std::memory_order_relaxed);
    if (f != des_lanes::automatic) return entry(f);
#if BRODIX1D_DES_AVX
    // The shortest runs first, without the walk below: on them the walk's cost shows.
    static const bool has_short = des_lanes_available(des_lanes::avx512_short);
    if (n <= short_run && has_short) return entry(des_lanes::avx512_short);
#endif
    static const des_lanes best = des_lanes_best();
    for (const form_entry &e : forms) {
        if (!des_lanes_available(e.form) || (e.form == des_lanes::portable && best != des_lanes::portable)) continue;
        if (e.batch >= n || e.form == best) return e;
    }
    return forms[0];
}

}  // namespace

bool des_lanes_available(des_lanes form) noexcept {
    static const bool has[] = {true,
                               true,
                               cpu_has(des_lanes::sse2),
                               cpu_has(des_lanes::avx2),
                               cpu_has(des_lanes::avx512),
                               cpu_has(des_lanes::avx512_128),
                               cpu_has(des_lanes::avx512_256),
                               cpu_has(des_lanes::avx512_short),
                               cpu_has(des_lanes::avx2_short)};
    return has[static_cast<int>(form)];
}

des_lanes des_lanes_best() noexcept {
    des_lanes best = des_lanes::portable;
    for (const form_entry &e : forms)
        if (des_lanes_available(e.form)) best = e.form;
    return best;
}

void des_lanes_force(des_lanes form) noexcept { forced.store(form, std::memory_order_relaxed); }

void des_lanes_ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    const form_entry &e = choose(n);
    // Whole batches in the chosen form; a tail shorter than its batch goes to the narrowest form that holds it.
    const std::size_t whole = n - n % e.batch;
    if (whole > 0) e.ecb(key, encrypt, p, whole);
    if (whole < n) choose(n - whole).ecb(key, encrypt, p + 8 * whole, n - whole);
}

void des_lanes_cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    const form_entry &e = choose(n);
    const std::size_t whole = n - n % e.batch;
    if (whole > 0) e.cbc_decrypt(key, iv, p, whole);
    if (whole < n) choose(n - whole).cbc_decrypt(key, iv, p + 8 * whole, n - whole);
}

}  // namespace brodix1d
