// Number conversions of string1: "%ld" and "%Lf" texts.
//
// On mingw the C library's own formatting is used, which knows the 80-bit long double.
#if defined(__MINGW32__) && !defined(__USE_MINGW_ANSI_STDIO)
#define __USE_MINGW_ANSI_STDIO 1
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "containers/smem1.h"
#include "containers/string1.h"

namespace brodix1d {
namespace {

constexpr std::int32_t work_size = 256;

}  // namespace

void string1::set_long(std::int32_t v) noexcept {
    smem1_t<char> work;
    if (work.alloc(work_size) != 0) {
        status = string_out_of_memory;
        set_errloc(7, 5, 1);
        return;
    }
    std::snprintf(work.data(), work_size, "%ld", static_cast<long>(v));
    set_text(work.data());
}

// The text of a large value can be longer than the work buffer (up to some 4940 characters): it is then formed
// again in a buffer of its own size, so the whole text is produced and nothing is written past a buffer.
void string1::set_ldouble(long double v) noexcept {
    smem1_t<char> work;
    if (work.alloc(work_size) != 0) {
        status = string_out_of_memory;
        set_errloc(7, 6, 1);
        return;
    }
    const int needed = std::snprintf(work.data(), work_size, "%Lf", v);
    if (needed < work_size) {
        set_text(needed < 0 ? "" : work.data());
        return;
    }
    smem1_t<char> whole;
    if (whole.alloc(needed + 1) != 0) {
        status = string_out_of_memory;
        set_errloc(7, 6, 1);
        return;
    }
    std::snprintf(whole.data(), static_cast<std::size_t>(needed) + 1, "%Lf", v);
    set_text(whole.data());
}

// Leading white space, an optional sign and decimal digits; 0 when the text does not begin with a number.  A value
// beyond the 32-bit range gives the nearest 32-bit value.
std::int32_t string1::to_long() const noexcept {
    const long long v = std::strtoll(str, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Leading white space, an optional sign, digits with a decimal point and an exponent; 0 when the text does not
// begin with a number.
long double string1::to_ldouble() const noexcept { return std::strtold(str, nullptr); }

}  // namespace brodix1d
