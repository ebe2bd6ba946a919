/*
 * Checks the eight bit-by-bit CRC functions against fixed values, against each other and against
 * two references that use different algorithms. Most tests loop over one table of variants, whose
 * rows carry a function, its expected result and its trace tag, and calling a row runs its
 * function at the right width. Inverted rows are also checked through their plain partner, which
 * the references in turn confirm for two of the plain functions. The tests share the diagnostic
 * context, so the fixture saves and restores its trace switch.
 */
#include "crc/crc_bitwise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crc_test_support.h"
#include "diag/diag.h"

namespace brodix1d {
namespace {

using crc_test::bytes;

const bytes &check_input() {
    static const bytes input = crc_test::digits();
    return input;
}

// Both widths behind one shape, so that one table of cases covers all eight functions.
struct variant {
    const char *name;
    int width;
    // Index into the dispatch tables, 0 to 3: bit 0 marks an inverted type, bit 1 the bit order.
    std::int32_t type;
    // One of f16 and f32 is set and the other is null; width tells which one may be called.
    crc16_function f16;
    crc32_function f32;
    std::uint32_t check;
    const char *tag;

    // Complementing with this mask instead of ~ keeps the upper half of a 16-bit result at zero.
    std::uint32_t ones() const { return width == 16 ? 0xFFFFu : 0xFFFFFFFFu; }
    std::uint32_t operator()(const bytes &d, std::uint32_t init) const {
        const auto n = static_cast<std::uint32_t>(d.size());
        if (width == 16) return f16(d.data(), n, static_cast<std::uint16_t>(init));
        return f32(d.data(), n, init);
    }
};

const variant variants[] = {
    {"crc16_msb", 16, 0, crc16_msb, nullptr, 0x31C3, "A0002:0168"},
    {"crc16_msb_inv", 16, 1, crc16_msb_inv, nullptr, 0xD64E, "A0004:0110"},
    {"crc16_lsb", 16, 2, crc16_lsb, nullptr, 0x2189, "A0002:0171"},
    {"crc16_lsb_inv", 16, 3, crc16_lsb_inv, nullptr, 0x906E, "A0002:0170"},
    {"crc32_msb", 32, 0, nullptr, crc32_msb, 0x89A1897F, "A0002:0169"},
    {"crc32_msb_inv", 32, 1, nullptr, crc32_msb_inv, 0xC30E5676, "A0004:0111"},
    {"crc32_lsb", 32, 2, nullptr, crc32_lsb, 0x2DFD2D88, "A0002:0173"},
    {"crc32_lsb_inv", 32, 3, nullptr, crc32_lsb_inv, 0xBD06D8DA, "A0002:0172"},
};

// The plain variant of the same width and bit order as v.
const variant &plain_of(const variant &v) {
    // Clearing bit 0 turns type 3 into 2 and type 1 into 0; a plain row finds itself.
    for (const variant &p : variants)
        if (p.width == v.width && p.type == (v.type & ~1)) return p;
    return v;
}

bool is_inverted(const variant &v) { return (v.type & 1) != 0; }

class CrcBitwise : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = diag::current_context();
        saved_trace_ = ctx_->trace_enable;
    }
    // Runs after a failed assertion too, so the trace setting of one test does not carry into the
    // next.
    void TearDown() override { ctx_->trace_enable = saved_trace_; }
    diag_context *ctx_ = nullptr;
    std::uint8_t saved_trace_ = 0;
};

TEST_F(CrcBitwise, CheckValuesOverTheNineDigits) {
    for (const variant &v : variants) EXPECT_EQ(v(check_input(), 0), v.check) << v.name;
}

TEST_F(CrcBitwise, DispatchTablesFollowTheTypeOrder) {
    const auto n = static_cast<std::uint32_t>(check_input().size());
    for (const variant &v : variants) {
        if (v.width == 16) {
            EXPECT_EQ(crc16_by_type[v.type], v.f16) << v.name;
            EXPECT_EQ(crc16_by_type[v.type](check_input().data(), n, 0), v.check) << v.name;
        } else {
            EXPECT_EQ(crc32_by_type[v.type], v.f32) << v.name;
            EXPECT_EQ(crc32_by_type[v.type](check_input().data(), n, 0), v.check) << v.name;
        }
    }
}

TEST_F(CrcBitwise, EachFunctionSetsItsTagWhileTracing) {
    ctx_->trace_enable = 1;
    for (const variant &v : variants) {
        std::snprintf(ctx_->tag, sizeof ctx_->tag, "%s", "before");
        // The tag has to be set even when there are no bytes to process.
        v(bytes{}, 0);
        EXPECT_STREQ(ctx_->tag, v.tag) << v.name;
    }
    ctx_->trace_enable = 0;
    std::snprintf(ctx_->tag, sizeof ctx_->tag, "%s", "before");
    variants[0](check_input(), 0);
    EXPECT_STREQ(ctx_->tag, "before");
}

TEST_F(CrcBitwise, EmptyBufferGivesInitOrItsComplement) {
    crc_test::random_source rng(11);
    for (const variant &v : variants) {
        const std::uint32_t init = rng.next() & v.ones();
        EXPECT_EQ(v(bytes{}, init), is_inverted(v) ? init ^ v.ones() : init) << v.name;
    }
}

TEST_F(CrcBitwise, InvertedIsPlainOverCopyWithTwoBytesComplemented) {
    crc_test::random_source rng(12);
    for (const variant &v : variants) {
        if (!is_inverted(v)) continue;
        for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 17u, 300u}) {
            const bytes d = rng.data(n);
            bytes copy = d;
            // With n = 1 there is only one byte to complement, hence the check on the size.
            for (std::size_t i = 0; i < copy.size() && i < 2; ++i) copy[i] ^= 0xFF;
            const std::uint32_t init = rng.next() & v.ones();
            EXPECT_EQ(v(d, init), plain_of(v)(copy, init) ^ v.ones()) << v.name << " n=" << n;
        }
    }
}

// A plain result is the register itself, so it can start the next part. An inverted one cannot: it
// would complement the register at the join and the first two bytes of the second part. Splits 0
// and 37 leave one part empty.
TEST_F(CrcBitwise, PlainVariantsChainOverAnySplit) {
    crc_test::random_source rng(13);
    const bytes d = rng.data(37);
    for (const variant &v : variants) {
        if (is_inverted(v)) continue;
        const std::uint32_t init = rng.next() & v.ones();
        const std::uint32_t whole = v(d, init);
        for (std::size_t split = 0; split <= d.size(); ++split) {
            const bytes a(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(split));
            const bytes b(d.begin() + static_cast<std::ptrdiff_t>(split), d.end());
            EXPECT_EQ(v(b, v(a, init)), whole) << v.name << " split=" << split;
        }
    }
}

// The common reflected CRC-32 in its usual interface: continues the running CRC `crc` over d.  The register is
// updated four bits at a time from a fixed table of sixteen entries.
std::uint32_t reference_crc32(std::uint32_t crc, const bytes &d) {
    std::uint32_t reg = ~crc;
    // Entry n is the register after four shifts from n. Entry 8 reaches 1 after three of them, so
    // the fourth leaves the generator 0xEDB88320.
    static const std::uint32_t nibble[16] = {0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4,
                                             0x4DB26158, 0x5005713C, 0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C,
                                             0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};
    for (unsigned char c : d) {
        reg ^= c;
        reg = (reg >> 4) ^ nibble[reg & 0xF];
        reg = (reg >> 4) ^ nibble[reg & 0xF];
    }
    return ~reg;
}

// CRC-16/XMODEM a byte at a time by the shift-and-xor identity of the 0x1021 generator.
std::uint16_t reference_xmodem(std::uint16_t crc, const bytes &d) {
    for (unsigned char c : d) {
        unsigned x = ((crc >> 8) ^ c) & 0xFFu;
        x ^= x >> 4;
        // For byte 1 from a zero register x stays 1, and 0x1000 ^ 0x20 ^ 1 gives 0x1021, the same
        // as eight single shifts.
        crc = static_cast<std::uint16_t>((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
    }
    return crc;
}

// Ties the references to known values, since agreement with them in the tests below would prove
// little if they were wrong themselves.
TEST_F(CrcBitwise, ReferencesAgreeWithThePublishedCheckValues) {
    EXPECT_EQ(reference_crc32(0, check_input()), 0xCBF43926u);
    EXPECT_EQ(reference_xmodem(0, check_input()), 0x31C3);
}

TEST_F(CrcBitwise, Crc32LsbMatchesAnIndependentReflectedCrc32) {
    crc_test::random_source rng(14);
    for (int round = 0; round < 200; ++round) {
        const bytes d = rng.data(rng.below(600));
        const std::uint32_t init = rng.next();
        // The reference complements on entry and on exit while crc32_lsb does neither, so ~init
        // cancels the first and the outer ~ the second. With init 0 the reference starts its
        // register at 0.
        EXPECT_EQ(crc32_lsb(d.data(), static_cast<std::uint32_t>(d.size()), init), ~reference_crc32(~init, d))
            << "round " << round;
    }
}

TEST_F(CrcBitwise, Crc16MsbMatchesAnIndependentXmodem) {
    crc_test::random_source rng(15);
    for (int round = 0; round < 200; ++round) {
        const bytes d = rng.data(rng.below(600));
        const auto init = static_cast<std::uint16_t>(rng.next());
        // Neither side complements anything, so the values compare directly.
        EXPECT_EQ(crc16_msb(d.data(), static_cast<std::uint32_t>(d.size()), init), reference_xmodem(init, d))
            << "round " << round;
    }
}

}  // namespace
}  // namespace brodix1d
