// The engine behind the table-driven calculator and the file command: the plain CRC register of the four
// standard variants, by the fastest engine the processor has.
//
// The engine is chosen by what the processor has, once for each set of processor features (switching features
// off, platform::cpu_features_switch_off, makes the next call choose again); the environment variable
// BRODIX1D_CRC_ENGINE (portable, pclmul, vpclmul256 or vpclmul512) asks for one, and an engine the processor lacks
// gives way to the best one below it.  Tests choose each engine in turn with force().
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cpu_features.h"

namespace brodix1d::crc_engine {

enum class kind : int { portable = 0, pclmul = 1, vpclmul256 = 2, vpclmul512 = 3 };

inline constexpr kind all_kinds[] = {kind::portable, kind::pclmul, kind::vpclmul256, kind::vpclmul512};

// The name the environment variable takes.
const char *name(kind k) noexcept;
// True when this build has the engine (the 32-bit x86 builds have portable and pclmul only).
bool built(kind k) noexcept;
// The processor features the engine needs, whether this build has it or not.
platform::cpu_feature_set needs(kind k) noexcept;
// True when this build has the engine and the processor and the system can run it (switched-off features count
// as absent).
bool supported(kind k) noexcept;
// The engine in use.
kind active() noexcept;
// Test hook: use the engine from now on (false, and no change, when it is not supported), while the features
// it needs stay on.  reset() returns to the choice by the processor and the environment (read again).
bool force(kind k) noexcept;
void reset() noexcept;

// The plain (not inverted) CRC register after n bytes at p from register r.
std::uint16_t update16(const unsigned char *p, std::size_t n, std::uint16_t r, bool msb_first) noexcept;
std::uint32_t update32(const unsigned char *p, std::size_t n, std::uint32_t r, bool msb_first) noexcept;

// A whole variant: the inverted ones complement the first two data bytes (or the only one) and the result.
std::uint16_t crc16(const unsigned char *p, std::size_t n, std::uint16_t init, bool msb_first, bool inverted) noexcept;
std::uint32_t crc32(const unsigned char *p, std::size_t n, std::uint32_t init, bool msb_first, bool inverted) noexcept;

}  // namespace brodix1d::crc_engine
