/*
 * Turns hex text into bytes, and bytes or numbers into upper-case hex, one digit for four bits
 * with the high digit first.
 */
#include "text/hex.h"

#include "files/wipe.h"

namespace brodix {
namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char digits_upper[] = "0123456789ABCDEF";

}  // namespace

std::optional<std::vector<std::uint8_t>> parse_hex(std::string_view text, std::size_t n) {
    // Checked first, so that the loop can read two characters for each byte without a bounds test;
    // n = 0 accepts only an empty text.
    if (text.size() != 2 * n) return std::nullopt;
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = digit_value(text[2 * i]);
        const int lo = digit_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            wipe(out.data(), out.size());  // the digits may be a key
            return std::nullopt;
        }
        // For "3F" this is 3 * 16 + 15 = 63.
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::string to_hex(const std::uint8_t *bytes, std::size_t n) {
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits_upper[bytes[i] >> 4];
        out += digits_upper[bytes[i] & 0x0F];
    }
    return out;
}

std::string to_hex(std::uint32_t value, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    // Filled from the right: 0x1A with four digits gives "001A", and with one digit just "A",
    // since higher bits are dropped.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits_upper[value & 0x0F];
    return out;
}

}  // namespace brodix
