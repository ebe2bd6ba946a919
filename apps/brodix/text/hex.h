// Hexadecimal text to bytes and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brodix {

// Exactly 2 * n hex digits (either case, nothing else) to n bytes; nullopt when the text is anything else.
std::optional<std::vector<std::uint8_t>> parse_hex(std::string_view text, std::size_t n);

// Bytes as upper-case hex digits.
std::string to_hex(const std::uint8_t *bytes, std::size_t n);

// A value as `digits` upper-case hex digits with leading zeros.
std::string to_hex(std::uint32_t value, int digits);

}  // namespace brodix
