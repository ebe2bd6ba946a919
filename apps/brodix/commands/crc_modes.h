// The eight checksum modes of the file checksum command (4, 125): width, definition, label and check value.
#pragma once

#include <cstdint>

namespace brodix {

struct crc_mode {
    int mode;
    int width;                  // 16 or 32 bits
    std::uint32_t polynomial;   // as written most significant bit first
    bool lsb_first;             // the register shifts right and each byte enters at its low end (reflected)
    bool inverted;              // the first two bytes and the result are complemented
    const char *label;          // a catalogue name only where it gives the same value for every input
    std::uint32_t check_value;  // the checksum of the nine ASCII digits "123456789"
};

inline constexpr int crc_mode_count = 8;
extern const crc_mode crc_modes[crc_mode_count];

// The label column of the listing: labels are padded to this width.
inline constexpr int crc_label_width = 27;

// The mode of a --mode value: a decimal number from 0 to 7, leading zeros allowed; -1 for anything else.
int crc_mode_number(const char *text);

}  // namespace brodix
