#include "commands/crc_modes.h"

#include <cstring>

namespace brodix {

// Every mode starts from a register of 0.  The inverted modes complement the first two bytes of the file (also
// at 32 bits) and the final register; that equals a start value of all ones, and so the catalogue CRCs of that
// form, only for files of two bytes or more, which is why those modes carry no catalogue name.
const crc_mode crc_modes[crc_mode_count] = {
    {0, 16, 0x1021, false, false, "CRC-16/XMODEM", 0x31C3},
    {1, 32, 0x04C11DB7, false, false, "32-bit, msb first, plain", 0x89A1897F},
    {2, 16, 0x1021, true, true, "16-bit, lsb first, inverted", 0x906E},
    {3, 32, 0x04C11DB7, true, true, "32-bit, lsb first, inverted", 0xBD06D8DA},
    {4, 16, 0x1021, true, false, "CRC-16/KERMIT", 0x2189},
    {5, 32, 0x04C11DB7, true, false, "32-bit, lsb first, plain", 0x2DFD2D88},
    {6, 16, 0x1021, false, true, "16-bit, msb first, inverted", 0xD64E},
    {7, 32, 0x04C11DB7, false, true, "32-bit, msb first, inverted", 0xC30E5676},
};

int crc_mode_number(const char *text) {
    const std::size_t n = std::strlen(text);
    if (n == 0 || std::strspn(text, "0123456789") != n) return -1;
    std::size_t first = 0;
    while (first + 1 < n && text[first] == '0') ++first;  // leading zeros: "03" and "000" are modes 3 and 0
    if (n - first != 1 || text[first] > '7') return -1;
    return text[first] - '0';
}

}  // namespace brodix
