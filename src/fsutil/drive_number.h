// Drive numbers from drive letters and drive specifications: 1 for A through 26 for Z.
#pragma once

#include <cstdint>

namespace brodix1d {

// A text of exactly a letter and a colon: its drive number; the text is upper-cased in place.  -1 for any other
// text (also a double-byte lead byte before the colon, or null), -2 when the letter is not A to Z.
// Tagged A0001:0010.
std::int8_t drive_of_spec(char *text) noexcept;

// a to z and A to Z: 1 to 26; every other byte -1.  Tagged A0001:0020.
std::int8_t drive_of_letter(char c) noexcept;

// One character: drive_of_letter; two: drive_of_spec (changing the text); any other length or null: -1.
// Tagged A0001:0021.
std::int8_t drive_number(char *text) noexcept;

}  // namespace brodix1d
