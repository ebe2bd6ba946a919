// What the processor offers and the system has enabled, for the engines' run-time choice of form.  One detection
// for the whole module: CPUID leaves 1 and 7 for the instructions, XGETBV for the register state that the system
// saves on a switch (a processor with AVX-512 under a system that does not save the ZMM registers has none of it).
#pragma once

#include <cstdint>

namespace brodix1d::platform {

// One bit each.  The AVX-512 bits, VPCLMULQDQ and AVX2 count only where the system saves the registers they use.
enum class cpu_feature : std::uint32_t {
    sse2 = 1u << 0,
    ssse3 = 1u << 1,
    sse41 = 1u << 2,
    pclmulqdq = 1u << 3,
    avx2 = 1u << 4,
    bmi2 = 1u << 5,
    avx512f = 1u << 6,
    avx512vl = 1u << 7,
    avx512bw = 1u << 8,
    avx512vbmi = 1u << 9,
    avx512bitalg = 1u << 10,
    vpclmulqdq = 1u << 11,
    gfni = 1u << 12,
    // pdep and pext in a few cycles whatever their operands: every processor with BMI2 but AMD's before family
    // 19h, which run them as microcode taking tens of cycles.
    fast_pdep = 1u << 13,
};

using cpu_feature_set = std::uint32_t;

constexpr cpu_feature_set operator|(cpu_feature a, cpu_feature b) noexcept {
    return static_cast<cpu_feature_set>(a) | static_cast<cpu_feature_set>(b);
}
constexpr cpu_feature_set operator|(cpu_feature_set a, cpu_feature b) noexcept {
    return a | static_cast<cpu_feature_set>(b);
}

// Every AVX-512 bit: what "AVX-512 off" takes away.
inline constexpr cpu_feature_set cpu_avx512_all = cpu_feature::avx512f | cpu_feature::avx512vl | cpu_feature::avx512bw |
                                                  cpu_feature::avx512vbmi | cpu_feature::avx512bitalg;

// The features the processor has, less those switched off (below).  Detected once, on first use.
cpu_feature_set cpu_features() noexcept;

// Whether every feature of the set is there.
bool cpu_has(cpu_feature_set wanted) noexcept;
inline bool cpu_has(cpu_feature f) noexcept { return cpu_has(static_cast<cpu_feature_set>(f)); }

// What the processor has, whatever is switched off.
cpu_feature_set cpu_features_detected() noexcept;

// Test and measurement hook: from now on the features of `off` count as absent (0 puts all back).  The engines
// that cache their choice must be told to choose again.  The environment variable BRODIX1D_CPU_OFF, read on first
// use, does the same for a whole process: a comma-separated list of names ("avx512" stands for every AVX-512
// bit), for example BRODIX1D_CPU_OFF=avx512,vpclmulqdq.
void cpu_features_switch_off(cpu_feature_set off) noexcept;

// The name of one feature ("avx2", "avx512f", ...), and the feature of a name (0 when unknown).
const char *cpu_feature_name(cpu_feature f) noexcept;
cpu_feature_set cpu_feature_by_name(const char *name, std::uint32_t length) noexcept;

}  // namespace brodix1d::platform
