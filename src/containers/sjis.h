// Shift-JIS (code page 932) character rules used by the double-byte aware comparers and searchers.
//
// The lead-byte set is fixed; no locale setting changes it.  Folding is always towards upper case.
#pragma once

#include <cstdint>

namespace brodix1d::sjis {

// 0x81..0x9F and 0xE0..0xFC start a double-byte character.
constexpr bool is_lead(unsigned char b) noexcept { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// ASCII folding: 'a'..'z' become 'A'..'Z'; every other byte stays.
constexpr unsigned char fold_byte(unsigned char b) noexcept {
    return b >= 0x61 && b <= 0x7A ? static_cast<unsigned char>(b - 0x20) : b;
}

// Character folding: ASCII letters as above, and the full-width lower-case Latin letters 0x8281..0x829A become the
// full-width upper-case ones 0x8260..0x8279.
constexpr std::uint32_t fold_code(std::uint32_t code) noexcept {
    if (code >= 0x8281 && code <= 0x829A) return code - 0x21;
    if (code < 0x100) return fold_byte(static_cast<unsigned char>(code));
    return code;
}

// Reads one character at p: a lead byte with a non-zero byte after it gives lead * 256 + second byte (two bytes);
// a lead byte before the zero byte gives 0, the end of the text; any other byte gives its value (one byte).
// Returns the code and stores the byte count consumed (0 at the end of the text) in used.
constexpr std::uint32_t read_code(const unsigned char *p, int &used) noexcept {
    if (is_lead(p[0])) {
        if (p[1] == 0) {
            used = 0;
            return 0;
        }
        used = 2;
        return static_cast<std::uint32_t>(p[0]) * 256u + p[1];
    }
    used = p[0] == 0 ? 0 : 1;
    return p[0];
}

}  // namespace brodix1d::sjis
