/*
 * Keeps one set of usable processor features and answers queries from it. The first query builds
 * the shared state: CPUID and XGETBV fill the detected set, the environment fills the mask of
 * features to hide. The detected set never changes afterwards; cpu_features() subtracts the mask
 * at each call, so a changed mask counts from the next query. Without the CPUID path the detected
 * set is empty.
 */
#include "platform/cpu_features.h"

#include <atomic>
#include <cstring>

#include "platform/environment.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_CPUID 1
#include <cpuid.h>
#endif

namespace brodix1d::platform {
namespace {

struct named {
    cpu_feature feature;
    const char *name;
};

// Both lookups walk this table; a feature without a row would have no name and could not be listed
// by itself in the environment.
constexpr named names[] = {
    {cpu_feature::sse2, "sse2"},
    {cpu_feature::ssse3, "ssse3"},
    {cpu_feature::sse41, "sse4.1"},
    {cpu_feature::pclmulqdq, "pclmulqdq"},
    {cpu_feature::avx2, "avx2"},
    {cpu_feature::bmi2, "bmi2"},
    {cpu_feature::avx512f, "avx512f"},
    {cpu_feature::avx512vl, "avx512vl"},
    {cpu_feature::avx512bw, "avx512bw"},
    {cpu_feature::avx512vbmi, "avx512vbmi"},
    {cpu_feature::avx512bitalg, "avx512bitalg"},
    {cpu_feature::vpclmulqdq, "vpclmulqdq"},
    {cpu_feature::gfni, "gfni"},
    {cpu_feature::fast_pdep, "fast-pdep"},
};

constexpr bool bit(unsigned word, unsigned n) noexcept { return (word >> n & 1u) != 0; }

#if defined(BRODIX1D_CPUID)
// The instruction faults where OSXSAVE is off, so detect() tests that bit first. ECX = 0 selects
// XCR0, which comes back in EDX:EAX.
std::uint64_t xgetbv0() noexcept {
    std::uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (std::uint64_t{hi} << 32) | lo;
}
#endif

cpu_feature_set detect() noexcept {
    cpu_feature_set s = 0;
#if defined(BRODIX1D_CPUID)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return s;
    // "AuthenticAMD" or "HygonGenuine" in EBX, EDX, ECX: the makers whose older families run pdep as microcode.
    const bool amd = (b == 0x68747541u && d == 0x69746E65u && c == 0x444D4163u) ||
                     (b == 0x6F677948u && d == 0x6E65476Eu && c == 0x656E6975u);
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return s;
    // The family: the base field, plus the extended field where the base is 0Fh.
    const unsigned family = ((a >> 8) & 0xFu) == 0xFu ? 0xFu + ((a >> 20) & 0xFFu) : (a >> 8) & 0xFu;
    auto add = [&s](bool present, cpu_feature f) {
        if (present) s |= static_cast<cpu_feature_set>(f);
    };
    add(bit(d, 26), cpu_feature::sse2);
    add(bit(c, 9), cpu_feature::ssse3);
    add(bit(c, 19), cpu_feature::sse41);
    add(bit(c, 1), cpu_feature::pclmulqdq);
    // XGETBV exists only where the system has switched XSAVE on (OSXSAVE); its XCR0 says which register files
    // the system saves: SSE and AVX (bits 1, 2), and for AVX-512 the mask and upper ZMM state (bits 5 to 7).
    const bool osxsave = bit(c, 27) && bit(c, 28);
    // Zero stands for "nothing saved" and fails both tests below. XCR0 = 7 gives ymm but not zmm
    // (7 & E0h = 0); E7h gives both.
    const std::uint64_t xcr0 = osxsave ? xgetbv0() : 0;
    const bool ymm = (xcr0 & 0x6u) == 0x6u;
    const bool zmm = ymm && (xcr0 & 0xE0u) == 0xE0u;
    // __cpuid_count does not check the leaf against the maximum. Without leaf 7 the leaf 1
    // features are still returned.
    if (__get_cpuid_max(0, nullptr) < 7) return s;
    __cpuid_count(7, 0, a, b, c, d);
    add(bit(b, 8), cpu_feature::bmi2);
    // Extended field 08h gives family 0Fh + 08h = 17h: an AMD part keeps bmi2 but not fast_pdep.
    // With 0Ah it is 19h and gets both.
    add(bit(b, 8) && !(amd && family < 0x19u), cpu_feature::fast_pdep);
    add(ymm && bit(b, 5), cpu_feature::avx2);
    add(zmm && bit(b, 16), cpu_feature::avx512f);
    add(zmm && bit(b, 16) && bit(b, 31), cpu_feature::avx512vl);
    add(zmm && bit(b, 16) && bit(b, 30), cpu_feature::avx512bw);
    add(zmm && bit(b, 16) && bit(c, 1), cpu_feature::avx512vbmi);
    add(zmm && bit(b, 16) && bit(c, 12), cpu_feature::avx512bitalg);
    add(ymm && bit(c, 10), cpu_feature::vpclmulqdq);
    add(bit(c, 8), cpu_feature::gfni);
#endif
    return s;
}

// The features named in BRODIX1D_CPU_OFF.
cpu_feature_set off_by_environment() noexcept {
    char text[256];
    const std::int32_t n = environment_value("BRODIX1D_CPU_OFF", text, sizeof text);
    // Unset, empty and too long all switch nothing off; a value of 256 bytes or more was not
    // copied, so text must not be read.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return 0;
    cpu_feature_set off = 0;
    const char *p = text;
    while (*p != '\0') {
        const char *end = std::strchr(p, ',');
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        // Unknown or empty names add 0. Blanks are not trimmed, so " avx2" is unknown. In
        // "avx512,gfni" the first length is 6, p steps over the comma, and the second name runs to
        // the NUL.
        off |= cpu_feature_by_name(p, static_cast<std::uint32_t>(len));
        p += len;
        if (*p == ',') ++p;
    }
    return off;
}

struct state {
    cpu_feature_set detected;
    std::atomic<cpu_feature_set> off;
};

// Initialisation of a local static is thread-safe and happens once, so later changes to the
// variable go unnoticed.
state &features() noexcept {
    static state s{detect(), off_by_environment()};
    return s;
}

}  // namespace

cpu_feature_set cpu_features_detected() noexcept { return features().detected; }

cpu_feature_set cpu_features() noexcept {
    state &s = features();
    // Relaxed order is enough: the mask is a single word and publishes no other data.
    return s.detected & ~s.off.load(std::memory_order_relaxed);
}

bool cpu_has(cpu_feature_set wanted) noexcept { return (cpu_features() & wanted) == wanted; }

// Replaces the whole mask, including what the environment put there.
void cpu_features_switch_off(cpu_feature_set off) noexcept { features().off.store(off, std::memory_order_relaxed); }

const char *cpu_feature_name(cpu_feature f) noexcept {
    for (const named &n : names)
        if (n.feature == f) return n.name;
    return "";
}

cpu_feature_set cpu_feature_by_name(const char *name, std::uint32_t length) noexcept {
    // The name may be followed by a comma instead of a NUL, so length decides where it ends.
    // Comparing lengths also keeps "avx" from matching "avx2".
    if (length == 6 && std::strncmp(name, "avx512", 6) == 0) return cpu_avx512_all;
    for (const named &n : names)
        if (std::strlen(n.name) == length && std::strncmp(n.name, name, length) == 0)
            return static_cast<cpu_feature_set>(n.feature);
    return 0;
}

}  // namespace brodix1d::platform
