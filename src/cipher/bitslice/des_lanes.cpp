#include "cipher/bitslice/des_lanes.h"

#include <atomic>
#include <cstdint>

namespace brodix1d {
namespace {

struct form_entry {
    des_lanes form;
    std::size_t batch;  // blocks in one batch
    void (*ecb)(const unsigned char *, bool, unsigned char *, std::size_t) noexcept;
    void (*cbc_decrypt)(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept;
};

#if BRODIX1D_DES_AVX2
// Runs of up to this many blocks cost less one block chain at a time than in one bitsliced batch (des_bench's
// des/form runs): on AVX-512, 24 blocks about even with a 128-lane batch (~1.1 us), 8 blocks a third of it; the
// AVX2 form, for processors without the AVX-512 one, 16 blocks about even with the narrowest batch there.
#if BRODIX1D_DES_AVX512
constexpr std::size_t short_run = 24;
#endif
constexpr std::size_t avx2_short_run = 16;
#endif

// Where no vector short-run form is usable, runs of up to this many blocks go through the scalar short-run form,
// one chain per block, eight interleaved: a 128-lane SSE2 batch costs as much for one block as for all of them
// (des_bench's des/form runs with AVX2 switched off, x86-64: one block 0.19 us against 1.7 us, eight 1.0-1.2 us
// against 1.7-1.8, twelve 1.5-1.8 us against 1.8, sixteen 1.9-2.6 us against 1.8; the 32-bit builds' rotating
// round is slower, eight 1.4 us).  On x86-64 this matters where there is SSE2 but no SSSE3; with SSSE3 the
// scalar form keeps only the shortest runs (below).
#if defined(__x86_64__)
constexpr std::size_t scalar_short_run = 12;
#else
constexpr std::size_t scalar_short_run = 8;
#endif

#if BRODIX1D_DES_SSSE3_SHORT
// With SSSE3, runs longer than scalar_before_ssse3 blocks go to its byte-sliced form, sixteen blocks a batch, up
// to ssse3_short_run blocks; longer runs to a bitsliced batch (des_bench's des/form runs with AVX2 switched off,
// CPU time: the SSSE3 batch 0.51 us for one or two blocks, 0.58 for eight, 0.67 for sixteen, against the scalar
// form's 0.34 us for two blocks and 0.65 for four; two SSSE3 batches 1.36 us against 1.85 for an SSE2 batch,
// three about even with it).
constexpr std::size_t scalar_before_ssse3 = 3;
constexpr std::size_t ssse3_short_run = 32;
#endif

// Narrowest first; of two forms of one width, the one preferred for short runs first.  The scalar and SSSE3
// short-run forms are never the widest: they serve short runs only, and only without a vector short-run form
// (choose).
constexpr form_entry forms[] = {
    {des_lanes::portable, 64, des_form::ecb_portable, des_form::cbc_decrypt_portable},
    {des_lanes::scalar_short, scalar_short_run, des_form::ecb_scalar_short, des_form::cbc_decrypt_scalar_short},
#if BRODIX1D_DES_SSSE3_SHORT
    {des_lanes::ssse3_short, ssse3_short_run, des_form::ecb_ssse3_short, des_form::cbc_decrypt_ssse3_short},
#endif
#if BRODIX1D_DES_AVX512
    {des_lanes::avx512_short, short_run, des_form::ecb_avx512_short, des_form::cbc_decrypt_avx512_short},
#endif
#if BRODIX1D_DES_AVX2
    {des_lanes::avx2_short, avx2_short_run, des_form::ecb_avx2_short, des_form::cbc_decrypt_avx2_short},
#endif
#if BRODIX1D_DES_AVX512
    {des_lanes::avx512_128, 128, des_form::ecb_avx512_128, des_form::cbc_decrypt_avx512_128},
#endif
#if BRODIX1D_DES_SSE2
    {des_lanes::sse2, 128, des_form::ecb_sse2, des_form::cbc_decrypt_sse2},
#endif
#if BRODIX1D_DES_AVX512
    {des_lanes::avx512_256, 256, des_form::ecb_avx512_256, des_form::cbc_decrypt_avx512_256},
#endif
#if BRODIX1D_DES_AVX2
    {des_lanes::avx2, 256, des_form::ecb_avx2, des_form::cbc_decrypt_avx2},
#endif
#if BRODIX1D_DES_AVX512
    {des_lanes::avx512, 512, des_form::ecb_avx512, des_form::cbc_decrypt_avx512},
#endif
};

constexpr unsigned form_count = static_cast<unsigned>(des_lanes::ssse3_short) + 1;

constexpr std::uint32_t bit_of(des_lanes form) noexcept { return 1u << static_cast<unsigned>(form); }

// The forms this build has, as bits (bit i: form i).
constexpr std::uint32_t built_forms = [] {
    std::uint32_t m = bit_of(des_lanes::automatic);
    for (const form_entry &e : forms) m |= bit_of(e.form);
    return m;
}();

// What the processor features allow, worked out once for each feature set met: a feature set (switched-off
// features taken away) in the high word, the usable forms' bits and the widest of them in the low word.  One
// load decides whether it still holds; when features are switched off, the next run chooses again.
struct plan {
    std::uint32_t usable;  // bit i: form i is built and the processor has what it needs
    des_lanes best;
    bool has(des_lanes form) const noexcept { return (usable & bit_of(form)) != 0; }
};

constexpr std::uint64_t plan_valid = 1u << 31;
std::atomic<std::uint64_t> plan_cache{0};

plan make_plan(platform::cpu_feature_set have) noexcept {
    plan p{0, des_lanes::portable};
    for (unsigned i = 0; i < form_count; ++i) {
        const auto form = static_cast<des_lanes>(i);
        const platform::cpu_feature_set need = des_lanes_needs(form);
        if (des_lanes_built(form) && (have & need) == need) p.usable |= bit_of(form);
    }
    for (const form_entry &e : forms)
        if (p.has(e.form) && e.form != des_lanes::scalar_short && e.form != des_lanes::ssse3_short) p.best = e.form;
    return p;
}

plan current_plan() noexcept {
    const platform::cpu_feature_set have = platform::cpu_features();
    const std::uint64_t c = plan_cache.load(std::memory_order_relaxed);
    if ((c & plan_valid) != 0 && (c >> 32) == have)
        return {static_cast<std::uint32_t>(c & 0xFFFFu), static_cast<des_lanes>((c >> 16) & 0xFFu)};
    const plan p = make_plan(have);
    plan_cache.store(
        std::uint64_t{have} << 32 | plan_valid | std::uint64_t{static_cast<unsigned>(p.best)} << 16 | p.usable,
        std::memory_order_relaxed);
    return p;
}

std::atomic<des_lanes> forced{des_lanes::automatic};

const form_entry &entry(des_lanes form) noexcept {
    for (const form_entry &f : forms)
        if (f.form == form) return f;
    return forms[0];
}

// The form for a run of n blocks: the forced one while it is usable, or else the narrowest usable form that
// takes all n blocks in one batch (a short buffer pays for a narrow batch only), or the widest usable for longer
// runs.  The 64-bit form is the last resort: a batch of it costs more than a batch of any vector form.
const form_entry &choose(const plan &p, std::size_t n) noexcept {
    const des_lanes f = forced.load(std::memory_order_relaxed);
    if (f != des_lanes::automatic && p.has(f)) return entry(f);
#if BRODIX1D_DES_AVX512
    // The shortest runs first, without the walk below: on them the walk's cost shows.
    if (n <= short_run && p.has(des_lanes::avx512_short)) return entry(des_lanes::avx512_short);
#endif
    const bool vector_short = p.has(des_lanes::avx2_short) || p.has(des_lanes::avx512_short);
    for (const form_entry &e : forms) {
        if (!p.has(e.form) || (e.form == des_lanes::portable && p.best != des_lanes::portable)) continue;
        if ((e.form == des_lanes::scalar_short || e.form == des_lanes::ssse3_short) && vector_short) continue;
#if BRODIX1D_DES_SSSE3_SHORT
        if (e.form == des_lanes::scalar_short && n > scalar_before_ssse3 && p.has(des_lanes::ssse3_short)) continue;
#endif
        if (e.batch >= n || e.form == p.best) return e;
    }
    return forms[0];
}

}  // namespace

bool des_lanes_built(des_lanes form) noexcept {
    return static_cast<unsigned>(form) < form_count && (built_forms & bit_of(form)) != 0;
}

platform::cpu_feature_set des_lanes_needs(des_lanes form) noexcept {
    using platform::cpu_feature;
    switch (form) {
        case des_lanes::sse2:
            return static_cast<platform::cpu_feature_set>(cpu_feature::sse2);
        case des_lanes::ssse3_short:
            return cpu_feature::sse2 | cpu_feature::ssse3;
        case des_lanes::avx2:
        case des_lanes::avx2_short:
            return static_cast<platform::cpu_feature_set>(cpu_feature::avx2);
        case des_lanes::avx512:
            return static_cast<platform::cpu_feature_set>(cpu_feature::avx512f);
        case des_lanes::avx512_128:
        case des_lanes::avx512_256:
            return cpu_feature::avx512f | cpu_feature::avx512vl;
        case des_lanes::avx512_short:
            return cpu_feature::avx512f | cpu_feature::avx512vl | cpu_feature::avx512bw | cpu_feature::avx512vbmi |
                   cpu_feature::avx512bitalg | cpu_feature::bmi2;
        default:
            return 0;
    }
}

bool des_lanes_available(des_lanes form) noexcept { return form == des_lanes::automatic || current_plan().has(form); }

des_lanes des_lanes_best() noexcept { return current_plan().best; }

void des_lanes_force(des_lanes form) noexcept { forced.store(form, std::memory_order_relaxed); }

void des_lanes_ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    const plan usable = current_plan();
    const form_entry &e = choose(usable, n);
    // Whole batches in the chosen form; a tail shorter than its batch goes to the narrowest form that holds it.
    const std::size_t whole = n - n % e.batch;
    if (whole > 0) e.ecb(key, encrypt, p, whole);
    if (whole < n) choose(usable, n - whole).ecb(key, encrypt, p + 8 * whole, n - whole);
}

void des_lanes_cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    const plan usable = current_plan();
    const form_entry &e = choose(usable, n);
    const std::size_t whole = n - n % e.batch;
    if (whole > 0) e.cbc_decrypt(key, iv, p, whole);
    if (whole < n) choose(usable, n - whole).cbc_decrypt(key, iv, p + 8 * whole, n - whole);
}

}  // namespace brodix1d
