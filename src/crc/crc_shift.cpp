#include "crc/crc_shift.h"

#include "crc/crc_params.h"

namespace brodix1d::crc_shift {
namespace {

// Polynomials of degree below w, bit i the coefficient of x^i, the generator without its x^w term.
std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b, std::uint32_t poly, int w) noexcept {
    const std::uint64_t top = std::uint64_t{1} << w;
    std::uint64_t r = 0;
    for (int i = w - 1; i >= 0; --i) {
        r <<= 1;
        if ((r & top) != 0) r ^= top | poly;
        if (((b >> i) & 1u) != 0) r ^= a;
    }
    return static_cast<std::uint32_t>(r);
}

std::uint32_t reversed(std::uint32_t v, int w) noexcept {
    std::uint32_t r = 0;
    for (int i = 0; i < w; ++i) r |= ((v >> i) & 1u) << (w - 1 - i);
    return r;
}

// A least-significant-bit-first register holds the polynomial bit-reversed.
std::uint32_t after_zeros(std::uint32_t r, std::uint64_t count, bool msb_first, std::uint32_t poly, int w) noexcept {
    if (count == 0) return r;
    std::uint32_t value = msb_first ? r : reversed(r, w);
    // x^(8 count) by squaring x^8, x^16, x^32, ... along the bits of count.
    std::uint32_t power = mul_mod(1u << 4, 1u << 4, poly, w);  // x^8 (w >= 16, so x^4 is below the top)
    for (; count != 0; count >>= 1) {
        if ((count & 1u) != 0) value = mul_mod(value, power, poly, w);
        power = mul_mod(power, power, poly, w);
    }
    return msb_first ? value : reversed(value, w);
}

}  // namespace

std::uint16_t after_zeros16(std::uint16_t r, std::uint64_t count, bool msb_first) noexcept {
    return static_cast<std::uint16_t>(after_zeros(r, count, msb_first, crc16_poly_msb, 16));
}

std::uint32_t after_zeros32(std::uint32_t r, std::uint64_t count, bool msb_first) noexcept {
    return after_zeros(r, count, msb_first, crc32_poly_msb, 32);
}

}  // namespace brodix1d::crc_shift
