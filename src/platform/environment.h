// Looking up the process environment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

// Looks name up without regard to letter case (an exact match wins).  Returns -1 when it is not set, else the
// length of its value, which is copied into out only when it fits there with its NUL (so a result of size or
// more means "too long").  A variable set to an empty value is set: the result is 0.
std::int32_t environment_value(const char *name, char *out, std::size_t size) noexcept;

}  // namespace brodix1d::platform
