/*
 * Computes 16- and 32-bit CRCs one bit at a time, with a single template instantiated for each
 * width, bit order and inversion. The named wrappers set their diagnostic tag and then run their
 * instantiation, and the two arrays at the end let callers reach them by type number. Nothing is
 * kept between calls, so a plain variant can continue over split data by taking the previous
 * result as init, while an inverted one cannot, as each call complements its own leading bytes and
 * result.
 */
#include "crc/crc_bitwise.h"

#include "crc/crc_params.h"
#include "diag/diag.h"

namespace brodix1d {
namespace {

// One loop for all eight variants: eight conditional shift steps per byte, no table.
template <typename Reg, Reg poly, bool msb_first, bool inverted>
Reg crc_bits(const unsigned char *data, std::uint32_t count, Reg init) noexcept {
    constexpr int width = static_cast<int>(sizeof(Reg) * 8);
    constexpr Reg top = static_cast<Reg>(Reg{1} << (width - 1));
    Reg r = init;
    for (std::uint32_t i = 0; i < count; ++i) {
        Reg d = data[i];
        // The index restarts with each call, and a one-byte buffer has just that byte
        // complemented.
        if (inverted && i < crc_inverted_bytes) d = static_cast<Reg>(d ^ 0xFFu);
        if constexpr (msb_first) {
            r = static_cast<Reg>(r ^ static_cast<Reg>(d << (width - 8)));
            // The top bit is tested before the shift drops it: a 16-bit 0x8001 becomes 0x0002 ^
            // poly, 0x4001 just 0x8002.
            for (int bit = 0; bit < 8; ++bit)
                r = (r & top) != 0 ? static_cast<Reg>(static_cast<Reg>(r << 1) ^ poly) : static_cast<Reg>(r << 1);
        } else {
            r = static_cast<Reg>(r ^ d);
            // Mirror image: 0x0003 becomes 0x0001 ^ poly.
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1u) != 0 ? static_cast<Reg>((r >> 1) ^ poly) : static_cast<Reg>(r >> 1);
        }
    }
    // This also applies when count is 0, so a 16-bit init of 0 gives 0xFFFF.
    if constexpr (inverted) r = static_cast<Reg>(~r);
    return r;
}

}  // namespace

std::uint16_t crc16_msb(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept {
    diag::set_func_tag("A", 2, 168);
    return crc_bits<std::uint16_t, crc16_poly_msb, true, false>(data, count, init);
}

std::uint16_t crc16_msb_inv(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept {
    diag::set_func_tag("A", 4, 110);
    return crc_bits<std::uint16_t, crc16_poly_msb, true, true>(data, count, init);
}

std::uint16_t crc16_lsb(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept {
    diag::set_func_tag("A", 2, 171);
    return crc_bits<std::uint16_t, crc16_poly_lsb, false, false>(data, count, init);
}

std::uint16_t crc16_lsb_inv(const unsigned char *data, std::uint32_t count, std::uint16_t init) noexcept {
    diag::set_func_tag("A", 2, 170);
    return crc_bits<std::uint16_t, crc16_poly_lsb, false, true>(data, count, init);
}

std::uint32_t crc32_msb(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept {
    diag::set_func_tag("A", 2, 169);
    return crc_bits<std::uint32_t, crc32_poly_msb, true, false>(data, count, init);
}

std::uint32_t crc32_msb_inv(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept {
    diag::set_func_tag("A", 4, 111);
    return crc_bits<std::uint32_t, crc32_poly_msb, true, true>(data, count, init);
}

std::uint32_t crc32_lsb(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept {
    diag::set_func_tag("A", 2, 173);
    return crc_bits<std::uint32_t, crc32_poly_lsb, false, false>(data, count, init);
}

std::uint32_t crc32_lsb_inv(const unsigned char *data, std::uint32_t count, std::uint32_t init) noexcept {
    diag::set_func_tag("A", 2, 172);
    return crc_bits<std::uint32_t, crc32_poly_lsb, false, true>(data, count, init);
}

// Position is the type number; the shared signature means a reordering would compile and silently
// change results.
const crc16_function crc16_by_type[4] = {crc16_msb, crc16_msb_inv, crc16_lsb, crc16_lsb_inv};
const crc32_function crc32_by_type[4] = {crc32_msb, crc32_msb_inv, crc32_lsb, crc32_lsb_inv};

}  // namespace brodix1d
