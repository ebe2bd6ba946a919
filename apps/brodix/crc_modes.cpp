/*
 * Tabulates the checksum modes and picks a label for each: the catalogue name where there is one,
 * else the variant text.
 */
#include "crc_modes.h"

namespace brodix {

// Row i holds mode i; even modes are 16 bits wide, odd ones 32.
const crc_mode crc_modes[crc_mode_count] = {
    {0, 16, "16-bit, msb first, plain", "CRC-16/XMODEM", 0x31C3},
    {1, 32, "32-bit, msb first, plain", nullptr, 0x89A1897F},
    {2, 16, "16-bit, lsb first, inverted", "CRC-16/IBM-SDLC", 0x906E},
    {3, 32, "32-bit, lsb first, inverted", nullptr, 0xBD06D8DA},
    {4, 16, "16-bit, lsb first, plain", "CRC-16/KERMIT", 0x2189},
    {5, 32, "32-bit, lsb first, plain", nullptr, 0x2DFD2D88},
    {6, 16, "16-bit, msb first, inverted", "CRC-16/GENIBUS", 0xD64E},
    {7, 32, "32-bit, msb first, inverted", nullptr, 0xC30E5676},
};

const char *crc_mode_label(const crc_mode &m) { return m.name != nullptr ? m.name : m.variant; }

}  // namespace brodix
