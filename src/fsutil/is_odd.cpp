/*
 * Drops the sign of the remainder: -3 % 2 is -1, returned as 1.
 */
#include "fsutil/is_odd.h"

#include "diag/diag.h"

namespace brodix1d {

std::int32_t is_odd(std::int32_t n) noexcept {
    diag::set_func_tag("A", 3, 286);
    const std::int32_t r = n % 2;
    return r < 0 ? -r : r;
}

}  // namespace brodix1d
