// Shift-JIS text: which bytes start a double-byte character, and walking a text character by character so that
// the second byte of a double-byte character is never taken for a separator.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// Lead bytes of double-byte characters: 0x81 to 0x9F and 0xE0 to 0xFC.
constexpr bool is_lead_byte(unsigned char b) noexcept { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Size in bytes of the character that starts at s (1, or 2 for a lead byte followed by a second byte).
constexpr std::size_t char_size(const char *s) noexcept {
    return is_lead_byte(static_cast<unsigned char>(s[0])) && s[1] != '\0' ? 2 : 1;
}

// The first byte of the last character of s, or null for an empty text.
constexpr const char *last_char(const char *s) noexcept {
    const char *last = nullptr;
    for (const char *p = s; *p != '\0'; p += char_size(p)) last = p;
    return last;
}

// True when the last character of s is the single byte c.
constexpr bool ends_in(const char *s, char c) noexcept {
    const char *last = last_char(s);
    return last != nullptr && last[0] == c && last[1] == '\0';
}

constexpr bool is_separator(char c) noexcept { return c == '\\' || c == '/'; }

// True when the last character of s is a backslash or a slash.
constexpr bool ends_in_separator(const char *s) noexcept { return ends_in(s, '\\') || ends_in(s, '/'); }

}  // namespace brodix1d::platform
