// The eight checksum modes of the file checksum command (4, 125): width, catalogue name and check value.
#pragma once

#include <cstdint>

namespace brodix {

struct crc_mode {
    int mode;
    int width;                  // 16 or 32 bits
    const char *variant;        // how the register runs
    const char *name;           // catalogue name, or null when the variant has none
    std::uint32_t check_value;  // the checksum of the nine ASCII digits "123456789"
};

inline constexpr int crc_mode_count = 8;
extern const crc_mode crc_modes[crc_mode_count];

// "CRC-16/XMODEM" or, for a variant without a catalogue name, "32-bit, msb first, inverted".
const char *crc_mode_label(const crc_mode &m);

}  // namespace brodix
