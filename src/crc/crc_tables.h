// The slicing sets of the four standard variants (both widths, both bit orders), built at compile time.  The
// first 256 entries of each set are the usual byte table of its variant.
#pragma once

#include <cstdint>

#include "crc/crc_params.h"
#include "crc/crc_slicing.h"

namespace brodix1d::crc_tables {

template <typename Reg>
struct table_set {
    Reg entry[crc_slicing::set_entries];
};

template <typename Reg>
constexpr table_set<Reg> make_set(bool msb_first, Reg poly) {
    table_set<Reg> s{};
    crc_slicing::fill<Reg>(s.entry, msb_first, poly);
    return s;
}

inline constexpr table_set<std::uint16_t> msb16 = make_set<std::uint16_t>(true, crc16_poly_msb);
inline constexpr table_set<std::uint16_t> lsb16 = make_set<std::uint16_t>(false, crc16_poly_lsb);
inline constexpr table_set<std::uint32_t> msb32 = make_set<std::uint32_t>(true, crc32_poly_msb);
inline constexpr table_set<std::uint32_t> lsb32 = make_set<std::uint32_t>(false, crc32_poly_lsb);

// The set of a width (by register type) and bit order.
inline const std::uint16_t *set_of(std::uint16_t, bool msb_first) noexcept {
    return msb_first ? msb16.entry : lsb16.entry;
}
inline const std::uint32_t *set_of(std::uint32_t, bool msb_first) noexcept {
    return msb_first ? msb32.entry : lsb32.entry;
}

}  // namespace brodix1d::crc_tables
