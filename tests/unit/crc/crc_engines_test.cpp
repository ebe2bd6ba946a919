// The engines behind the table-driven calculator, each checked on its own against the bit-by-bit functions, so
// that a machine which takes only one of them in the calculator still has the other one verified.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "crc/crc_bitwise.h"
#include "crc/crc_clmul.h"
#include "crc/crc_params.h"
#include "crc/crc_slicing.h"
#include "crc_test_support.h"

namespace brodix1d {
namespace {

struct table_sets {
    std::vector<std::uint16_t> msb16, lsb16;
    std::vector<std::uint32_t> msb32, lsb32;
    table_sets()
        : msb16(crc_slicing::set_entries),
          lsb16(crc_slicing::set_entries),
          msb32(crc_slicing::set_entries),
          lsb32(crc_slicing::set_entries) {
        crc_slicing::fill<std::uint16_t>(msb16.data(), true, crc16_poly_msb);
        crc_slicing::fill<std::uint16_t>(lsb16.data(), false, crc16_poly_lsb);
        crc_slicing::fill<std::uint32_t>(msb32.data(), true, crc32_poly_msb);
        crc_slicing::fill<std::uint32_t>(lsb32.data(), false, crc32_poly_lsb);
    }
};

// Lengths around the 8-byte steps of slicing and the 16- and 64-byte steps of folding.
std::vector<std::size_t> lengths() {
    std::vector<std::size_t> n = {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65};
    for (std::size_t base : {crc_clmul::min_bytes, std::size_t{1024}, std::size_t{8192}})
        for (std::size_t extra : {0, 1, 15, 16, 17, 47, 48, 63, 64, 65, 79}) n.push_back(base + extra);
    return n;
}

TEST(CrcEngines, SlicingEqualsTheBitwiseFunctions) {
    const table_sets t;
    crc_test::random_source rng(61);
    for (std::size_t n : lengths()) {
        const auto d = rng.data(n + 3);
        for (std::size_t offset : {0u, 3u}) {  // unaligned data too
            const unsigned char *p = d.data() + offset;
            const auto n32 = static_cast<std::uint32_t>(n);
            const std::uint32_t init = rng.next();
            const auto init16 = static_cast<std::uint16_t>(init);
            EXPECT_EQ(crc_slicing::update(t.msb16.data(), p, n, init16, true), crc16_msb(p, n32, init16)) << n;
            EXPECT_EQ(crc_slicing::update(t.lsb16.data(), p, n, init16, false), crc16_lsb(p, n32, init16)) << n;
            EXPECT_EQ(crc_slicing::update(t.msb32.data(), p, n, init, true), crc32_msb(p, n32, init)) << n;
            EXPECT_EQ(crc_slicing::update(t.lsb32.data(), p, n, init, false), crc32_lsb(p, n32, init)) << n;
        }
    }
}

TEST(CrcEngines, CarryLessMultiplicationEqualsTheBitwiseFunctions) {
    if (!crc_clmul::available()) GTEST_SKIP() << "no carry-less multiplication on this processor";
    const table_sets t;
    crc_test::random_source rng(62);
    for (std::size_t n : lengths()) {
        if (n < crc_clmul::min_bytes) continue;
        const auto d = rng.data(n + 3);
        for (std::size_t offset : {0u, 3u}) {
            const unsigned char *p = d.data() + offset;
            const auto n32 = static_cast<std::uint32_t>(n);
            const std::uint32_t init = rng.next();
            const auto init16 = static_cast<std::uint16_t>(init);
            EXPECT_EQ(crc_clmul::update16(t.msb16.data(), p, n, init16, true), crc16_msb(p, n32, init16)) << n;
            EXPECT_EQ(crc_clmul::update16(t.lsb16.data(), p, n, init16, false), crc16_lsb(p, n32, init16)) << n;
            EXPECT_EQ(crc_clmul::update32(t.msb32.data(), p, n, init, true), crc32_msb(p, n32, init)) << n;
            EXPECT_EQ(crc_clmul::update32(t.lsb32.data(), p, n, init, false), crc32_lsb(p, n32, init)) << n;
        }
    }
}

}  // namespace
}  // namespace brodix1d
