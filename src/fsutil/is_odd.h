// Parity of a signed number.
#pragma once

#include <cstdint>

namespace brodix1d {

// 1 for an odd number (negative ones too), 0 for an even one.  Tagged A0003:0286.
std::int32_t is_odd(std::int32_t n) noexcept;

}  // namespace brodix1d
