// The portable engine: slicing over a set of eight tables, eight bytes per step, and the byte step over any
// 256-entry table.
//
// Table 0 of a set is the usual CRC table: entry i is the register after feeding byte i into a zero register.
// Table k holds the register after feeding byte i and then k zero bytes, so one step looks up eight bytes in
// eight tables at once and gives exactly the register that eight single-byte steps give.  The sets of the four
// standard variants are built at compile time (crc/crc_tables.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::crc_slicing {

inline constexpr int entries = 256;
inline constexpr int tables = 8;
inline constexpr std::size_t set_entries = static_cast<std::size_t>(entries) * tables;

template <typename Reg>
inline constexpr int width = static_cast<int>(sizeof(Reg) * 8);

// Fills table 0 of the set for the generator in the given bit order, then tables 1 to 7 from it.
template <typename Reg>
constexpr void fill(Reg *set, bool msb_first, Reg poly) noexcept {
    constexpr int w = width<Reg>;
    constexpr Reg top = static_cast<Reg>(Reg{1} << (w - 1));
    for (int i = 0; i < entries; ++i) {
        Reg v;
        if (msb_first) {
            v = static_cast<Reg>(static_cast<Reg>(i) << (w - 8));
            for (int bit = 0; bit < 8; ++bit)
                v = (v & top) != 0 ? static_cast<Reg>(static_cast<Reg>(v << 1) ^ poly) : static_cast<Reg>(v << 1);
        } else {
            v = static_cast<Reg>(i);
            for (int bit = 0; bit < 8; ++bit)
                v = (v & 1u) != 0 ? static_cast<Reg>((v >> 1) ^ poly) : static_cast<Reg>(v >> 1);
        }
        set[i] = v;
    }
    for (int k = 1; k < tables; ++k) {
        for (int i = 0; i < entries; ++i) {
            const Reg p = set[(k - 1) * entries + i];
            set[k * entries + i] = msb_first ? static_cast<Reg>(static_cast<Reg>(p << 8) ^ set[p >> (w - 8)])
                                             : static_cast<Reg>((p >> 8) ^ set[p & 0xFFu]);
        }
    }
}

// One byte through a 256-entry table.
template <typename Reg>
inline Reg step(const Reg *table, Reg r, unsigned b, bool msb_first) noexcept {
    constexpr int w = width<Reg>;
    if (msb_first) return static_cast<Reg>(table[((r >> (w - 8)) ^ b) & 0xFFu] ^ static_cast<Reg>(r << 8));
    return static_cast<Reg>(table[(r ^ b) & 0xFFu] ^ (r >> 8));
}

// Byte by byte over any 256-entry table.
template <typename Reg>
Reg bytewise(const Reg *table, const unsigned char *p, std::size_t n, Reg r, bool msb_first) noexcept {
    if (msb_first)
        while (n-- > 0) r = step(table, r, *p++, true);
    else
        while (n-- > 0) r = step(table, r, *p++, false);
    return r;
}

template <typename Reg, bool MsbFirst>
Reg update_order(const Reg *set, const unsigned char *p, std::size_t n, Reg r) noexcept {
    const Reg *t0 = set, *t1 = set + entries, *t2 = set + 2 * entries, *t3 = set + 3 * entries;
    const Reg *t4 = set + 4 * entries, *t5 = set + 5 * entries, *t6 = set + 6 * entries, *t7 = set + 7 * entries;
    while (n >= 8) {
        if constexpr (sizeof(Reg) == 4) {
            std::uint32_t x;
            if constexpr (MsbFirst)
                x = r ^ (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
            else
                x = r ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                         std::uint32_t{p[3]} << 24);
            if constexpr (MsbFirst)
                r = t7[x >> 24] ^ t6[(x >> 16) & 0xFFu] ^ t5[(x >> 8) & 0xFFu] ^ t4[x & 0xFFu];
            else
                r = t7[x & 0xFFu] ^ t6[(x >> 8) & 0xFFu] ^ t5[(x >> 16) & 0xFFu] ^ t4[x >> 24];
            r ^= t3[p[4]] ^ t2[p[5]] ^ t1[p[6]] ^ t0[p[7]];
        } else {
            unsigned x;
            if constexpr (MsbFirst)
                x = r ^ (unsigned{p[0]} << 8 | p[1]);
            else
                x = r ^ (p[0] | unsigned{p[1]} << 8);
            const unsigned first = MsbFirst ? x >> 8 : x & 0xFFu;
            const unsigned second = MsbFirst ? x & 0xFFu : x >> 8;
            r = static_cast<Reg>(t7[first] ^ t6[second] ^ t5[p[2]] ^ t4[p[3]] ^ t3[p[4]] ^ t2[p[5]] ^ t1[p[6]] ^
                                 t0[p[7]]);
        }
        p += 8;
        n -= 8;
    }
    while (n-- > 0) r = step(set, r, *p++, MsbFirst);
    return r;
}

// The plain CRC register after n bytes at p, from register r.
template <typename Reg>
Reg update(const Reg *set, const unsigned char *p, std::size_t n, Reg r, bool msb_first) noexcept {
    return msb_first ? update_order<Reg, true>(set, p, n, r) : update_order<Reg, false>(set, p, n, r);
}

}  // namespace brodix1d::crc_slicing
