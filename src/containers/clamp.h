// clamp(low, value, high): value brought into the range between the two bounds, which may come in either order.
#pragma once

#include <algorithm>
#include <cstdint>

namespace brodix1d {

constexpr std::int32_t clamp(std::int32_t low, std::int32_t value, std::int32_t high) noexcept {
    return std::min(std::max(value, std::min(low, high)), std::max(low, high));
}

}  // namespace brodix1d
