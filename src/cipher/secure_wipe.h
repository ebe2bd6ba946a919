// Zeroing of secrets that the compiler may not drop, even when the memory is never read again.
#pragma once

#include <cstddef>

namespace brodix1d {

void secure_wipe(void *p, std::size_t n) noexcept;

}  // namespace brodix1d
