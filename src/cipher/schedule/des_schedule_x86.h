// The key schedule's x86 form: SSSE3 byte shuffles, chosen at run time by des_schedule where the processor has
// them (platform/cpu_features.h).
#pragma once

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)) && \
    (defined(__GNUC__) || defined(__clang__))
#define BRODIX1D_DES_SCHEDULE_SSSE3 1
#else
#define BRODIX1D_DES_SCHEDULE_SSSE3 0
#endif

namespace brodix1d {

#if BRODIX1D_DES_SCHEDULE_SSSE3
// des_schedule's result, for processors with SSSE3 only.
void des_schedule_ssse3(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept;
#endif

// The portable schedule, whatever the processor: the plain path the x86 form is tested against.
void des_schedule_portable(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept;

}  // namespace brodix1d
