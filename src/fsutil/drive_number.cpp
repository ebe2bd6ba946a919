/*
 * Turns a drive letter or specification into its number by subtracting 0x40 from the upper-case
 * byte. drive_number picks the helper by text length, and that helper then sets its own tag.
 */
#include "fsutil/drive_number.h"

#include <cstring>

#include "diag/diag.h"
#include "platform/shift_jis.h"
#include "platform/upper_case.h"

namespace brodix1d {
namespace {

// The byte minus 0x40 as a signed 8-bit value, the way drive numbers are counted.
std::int8_t letter_value(unsigned char c) noexcept { return static_cast<std::int8_t>(c - 0x40); }

}  // namespace

std::int8_t drive_of_spec(char *text) noexcept {
    diag::set_func_tag("A", 1, 10);
    if (text == nullptr || std::strlen(text) != 2 || text[1] != ':') return -1;
    // Tested before upper-casing, so the text stays unchanged; byte 0x83 would otherwise count as
    // 67 and return -2.
    if (platform::is_lead_byte(static_cast<unsigned char>(text[0]))) return -1;
    platform::upper_case(text);
    const std::int8_t v = letter_value(static_cast<unsigned char>(text[0]));
    return v >= 1 && v <= 26 ? v : -2;
}

std::int8_t drive_of_letter(char c) noexcept {
    diag::set_func_tag("A", 1, 20);
    // Clearing bit 0x20 folds lower case onto upper: 'c' is 0x63, becomes 0x43 and gives 3.
    const std::int8_t v = letter_value(static_cast<unsigned char>(c) & 0xDF);
    return v >= 1 && v <= 26 ? v : -1;
}

std::int8_t drive_number(char *text) noexcept {
    diag::set_func_tag("A", 1, 21);
    if (text == nullptr) return -1;
    switch (std::strlen(text)) {
        case 1:
            return drive_of_letter(text[0]);
        case 2:
            return drive_of_spec(text);
        default:
            return -1;
    }
}

}  // namespace brodix1d
