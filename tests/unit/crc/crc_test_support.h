// Data shared by the CRC tests: the check input, its check values, and seeded random bytes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace brodix1d::crc_test {

using bytes = std::vector<unsigned char>;

// The nine ASCII digits 1 through 9.
inline bytes digits() { return {'1', '2', '3', '4', '5', '6', '7', '8', '9'}; }

// CRCs of the digits from init 0, by crc_type.
inline constexpr std::uint16_t check16[4] = {0x31C3, 0xD64E, 0x2189, 0x906E};
inline constexpr std::uint32_t check32[4] = {0x89A1897F, 0xC30E5676, 0x2DFD2D88, 0xBD06D8DA};

class random_source {
public:
    explicit random_source(std::uint32_t seed) : rng_(seed) {}
    std::uint32_t next() { return static_cast<std::uint32_t>(rng_()); }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    bytes data(std::size_t n) {
        bytes b(n);
        for (auto &c : b) c = static_cast<unsigned char>(next());
        return b;
    }

private:
    std::mt19937 rng_;
};

}  // namespace brodix1d::crc_test
