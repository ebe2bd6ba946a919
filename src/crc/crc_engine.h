// The engine behind the table-driven calculator and the file command: the plain CRC register of the four
// standard variants, by the fastest engine the processor has.
//
// The engine is chosen once, by what the processor has; the environment variable BRODIX1D_CRC_ENGINE (portable,
// pclmul, vpclmul256 or vpclmul512) asks for one, and an engine the processor lacks gives way to the best one
// below it.  Tests choose each engine in turn with force().
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::crc_engine {

enum class kind : int { portable = 0, pclmul = 1, vpclmul256 = 2, vpclmul512 = 3 };

inline constexpr kind all_kinds[] = {kind::portable, kind::pclmul, kind::vpclmul256, kind::vpclmul512};

// The name the environment variable takes.
const char *name(kind k) noexcept;
// True when the processor and the system can run the engine.
bool supported(kind k) noexcept;
// The engine in use.
kind active() noexcept;
// Test hook: use the engine from now on (false, and no change, when it is not supported).  reset() returns to
// the choice by the processor and the environment.
bool force(kind k) noexcept;
void reset() noexcept;

// The plain (not inverted) CRC register after n bytes at p from register r.
std::uint16_t update16(const unsigned char *p, std::size_t n, std::uint16_t r, bool msb_first) noexcept;
std::uint32_t update32(const unsigned char *p, std::size_t n, std::uint32_t r, bool msb_first) noexcept;

// A whole variant: the inverted ones complement the first two data bytes (or the only one) and the result.
std::uint16_t crc16(const unsigned char *p, std::size_t n, std::uint16_t init, bool msb_first, bool inverted) noexcept;
std::uint32_t crc32(const unsigned char *p, std::size_t n, std::uint32_t init, bool msb_first, bool inverted) noexcept;

}  // namespace brodix1d::crc_engine
