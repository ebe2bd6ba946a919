// The constant-time DES paths under memcheck with key, IV and data undefined: memcheck reports every conditional
// jump and every memory address that depends on them, and the test command fails on a report.  Each form that the
// processor (as Valgrind presents it: no AVX-512) offers is forced in turn: the bitsliced engine's lane forms (the
// AVX-512 ones, 512, 256 and 128 bits, run the same circuit template) and the short-run path's AVX2 form (its
// AVX-512 form uses the same round constants and key-bit selection with other instructions).  CBC encryption
// (the table-driven single-block path) is left out: it is not constant-time.
#include <gtest/gtest.h>
#include <valgrind/memcheck.h>

#include <cstdint>
#include <vector>

#include "brodix1d.h"
#include "cipher/des_command.h"
#include "cipher/des_lanes.h"

namespace brodix1d {
namespace {

using bytes = std::vector<std::uint8_t>;

struct work {
    std::int32_t mode;
    std::int32_t direction;
};
constexpr work kWork[] = {{BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT},
                          {BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT},
                          {BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT}};

class DesConstantTime : public ::testing::TestWithParam<des_lanes> {
protected:
    void SetUp() override {
        if (!des_lanes_available(GetParam())) GTEST_SKIP() << "form not on this processor";
        des_lanes_force(GetParam());
    }
    void TearDown() override { des_lanes_force(des_lanes::automatic); }
};

// One whole batch of the widest form and a partial one (so whole batches, tails and the zero padding all run),
// then one block alone.
TEST_P(DesConstantTime, NoBranchOrIndexDependsOnKeyIvOrData) {
    for (const std::size_t blocks : {512u + 37u, 1u}) {
        for (const work &w : kWork) {
            bytes text(8 * blocks);
            bytes key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
            bytes iv = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
            for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i * 29 + 3);
            const bytes before = text;
            VALGRIND_MAKE_MEM_UNDEFINED(text.data(), text.size());
            VALGRIND_MAKE_MEM_UNDEFINED(key.data(), key.size());
            VALGRIND_MAKE_MEM_UNDEFINED(iv.data(), iv.size());

            const des_args args{text.data(), static_cast<std::int32_t>(text.size()), key.data(), iv.data(), w.mode,
                                w.direction};
            const std::int32_t result = des_command(&args);

            // The results are public again from here: only to see that the engine did its work.
            VALGRIND_MAKE_MEM_DEFINED(text.data(), text.size());
            EXPECT_EQ(result, 0);
            EXPECT_NE(text, before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DesConstantTime,
                         ::testing::Values(des_lanes::portable, des_lanes::sse2, des_lanes::avx2, des_lanes::avx512,
                                           des_lanes::avx512_128, des_lanes::avx512_256, des_lanes::avx512_short,
                                           des_lanes::avx2_short));

}  // namespace
}  // namespace brodix1d
