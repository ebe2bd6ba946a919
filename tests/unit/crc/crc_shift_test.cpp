// Registers after runs of zero bytes, and CRCs put together from the CRCs of two parts.
#include "crc/crc_shift.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "crc/crc_bitwise.h"
#include "crc_test_support.h"

namespace brodix1d {
namespace {

using crc_test::bytes;

// The plain types: 0 most significant bit first, 2 least significant bit first.
struct order_case {
    std::int32_t type;
    bool msb_first;
};
constexpr order_case orders[] = {{0, true}, {2, false}};

TEST(CrcShift, AfterZerosEqualsFeedingTheZeros) {
    crc_test::random_source rng(71);
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 15u, 16u, 64u, 255u, 1000u, 4099u}) {
        const bytes zeros(n, 0);
        for (const order_case &o : orders) {
            const auto r16 = static_cast<std::uint16_t>(rng.next());
            const std::uint32_t r32 = rng.next();
            EXPECT_EQ(crc_shift::after_zeros16(r16, n, o.msb_first), crc16_by_type[o.type](zeros.data(), n, r16))
                << "n=" << n << " type " << o.type;
            EXPECT_EQ(crc_shift::after_zeros32(r32, n, o.msb_first), crc32_by_type[o.type](zeros.data(), n, r32))
                << "n=" << n << " type " << o.type;
        }
    }
}

// register(A then B, from r) = after_zeros(register(A, from r), |B|) ^ register(B, from 0), at every kind of cut.
TEST(CrcShift, TwoPartsMakeTheWhole) {
    crc_test::random_source rng(72);
    for (std::uint32_t n : {1u, 2u, 17u, 1000u, 70001u}) {
        const bytes d = rng.data(n);
        for (std::uint32_t cut : {0u, 1u, n / 3, n / 2, n - 1, n}) {
            const std::uint32_t rest = n - cut;
            for (const order_case &o : orders) {
                const std::uint32_t init = rng.next();
                const auto init16 = static_cast<std::uint16_t>(init);
                const std::uint16_t a16 = crc16_by_type[o.type](d.data(), cut, init16);
                const std::uint32_t a32 = crc32_by_type[o.type](d.data(), cut, init);
                const std::uint16_t b16 = crc16_by_type[o.type](d.data() + cut, rest, 0);
                const std::uint32_t b32 = crc32_by_type[o.type](d.data() + cut, rest, 0);
                EXPECT_EQ(crc_shift::after_zeros16(a16, rest, o.msb_first) ^ b16,
                          crc16_by_type[o.type](d.data(), n, init16))
                    << "n=" << n << " cut " << cut << " type " << o.type;
                EXPECT_EQ(crc_shift::after_zeros32(a32, rest, o.msb_first) ^ b32,
                          crc32_by_type[o.type](d.data(), n, init))
                    << "n=" << n << " cut " << cut << " type " << o.type;
            }
        }
    }
}

// Counts far beyond 32 bits: two runs of zeros are one run of their added lengths.
TEST(CrcShift, LongRunsCompose) {
    const std::uint64_t a = (std::uint64_t{1} << 40) + 12345, b = (std::uint64_t{3} << 33) + 7;
    for (const order_case &o : orders) {
        EXPECT_EQ(crc_shift::after_zeros32(crc_shift::after_zeros32(0xDEADBEEFu, a, o.msb_first), b, o.msb_first),
                  crc_shift::after_zeros32(0xDEADBEEFu, a + b, o.msb_first));
        EXPECT_EQ(crc_shift::after_zeros16(crc_shift::after_zeros16(0xBEEF, a, o.msb_first), b, o.msb_first),
                  crc_shift::after_zeros16(0xBEEF, a + b, o.msb_first));
        // A zero register stays zero, and no zeros change nothing.
        EXPECT_EQ(crc_shift::after_zeros32(0, a, o.msb_first), 0u);
        EXPECT_EQ(crc_shift::after_zeros32(0x12345678u, 0, o.msb_first), 0x12345678u);
    }
}

}  // namespace
}  // namespace brodix1d
