// The buffer computations of both calculators, and the table lifecycle of the table-driven one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "crc/calcrc1.h"
#include "crc/calcrc_hs1.h"
#include "crc/crc_bitwise.h"
#include "crc_test_support.h"
#include "diag/diag.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

using crc_test::bytes;
using crc_test::check16;
using crc_test::check32;
using crc_test::digits;

// Ends any injected allocation failure when the scope is left, so that an armed heap_fail_nth()
// cannot hit a later test, whatever assertion ended this one.
struct HeapGuard {
    ~HeapGuard() { platform::heap_fail_reset(); }
};

// Both classes behave the same for every valid type.
template <typename Calc>
class CalcBuffer : public ::testing::Test {};
using Calculators = ::testing::Types<calcrc1, calcrc_hs1>;
TYPED_TEST_SUITE(CalcBuffer, Calculators);

TYPED_TEST(CalcBuffer, ConstructionStartsFromBufferSourceTypeZeroAndNoStatus) {
    TypeParam c;
    EXPECT_EQ(c.src_buf, nullptr);
    EXPECT_EQ(c.src_file, nullptr);
    EXPECT_EQ(c.source, 0);
    EXPECT_EQ(c.type, 0);
    EXPECT_EQ(c.status, 0);
}

TYPED_TEST(CalcBuffer, CheckValuesForEveryType) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    TypeParam c;
    c.src_buf = &desc;
    c.init_value = 0;
    for (std::int32_t t = 0; t < 4; ++t) {
        c.type = t;
        EXPECT_EQ(c.crc16(), check16[t]) << "type " << t;
        EXPECT_EQ(c.crc32(), check32[t]) << "type " << t;
    }
    EXPECT_EQ(c.status, 0);
}

// Lengths around the edges of the inverted bytes and of any block-wise inner loop.
TYPED_TEST(CalcBuffer, EqualsTheBitwiseFunctionsOnRandomData) {
    crc_test::random_source rng(21);
    TypeParam c;
    for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 1000u, 4099u}) {
        bytes d = rng.data(n);
        // Data at an odd address as well as an aligned one.
        bytes shifted(n + 1);
        // An empty vector may return a null data(), which memcpy does not accept even for a length
        // of 0.
        if (n != 0) std::memcpy(shifted.data() + 1, d.data(), n);
        for (unsigned char *base : {d.data(), shifted.data() + 1}) {
            buf_desc desc(static_cast<std::int32_t>(n), base);
            c.src_buf = &desc;
            for (std::int32_t t = 0; t < 4; ++t) {
                c.type = t;
                // One random value serves both widths: CRC-16 starts from its low 16 bits, CRC-32
                // from all of it.
                c.init_value = rng.next();
                const auto n32 = static_cast<std::uint32_t>(n);
                EXPECT_EQ(c.crc16(), crc16_by_type[t](d.data(), n32, static_cast<std::uint16_t>(c.init_value)))
                    << "n=" << n << " type " << t;
                EXPECT_EQ(c.crc32(), crc32_by_type[t](d.data(), n32, c.init_value)) << "n=" << n << " type " << t;
            }
        }
    }
    EXPECT_EQ(c.status, 0);
}

TYPED_TEST(CalcBuffer, Crc16IgnoresTheUpperBitsOfTheInitialValue) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    TypeParam c;
    c.src_buf = &desc;
    for (std::int32_t t = 0; t < 4; ++t) {
        c.type = t;
        c.init_value = 0x1234;
        const std::uint16_t low = c.crc16();
        c.init_value = 0xABCD1234;
        EXPECT_EQ(c.crc16(), low) << "type " << t;
    }
}

// A descriptor should never carry a negative length; one that does reads nothing.
TYPED_TEST(CalcBuffer, NegativeLengthCountsAsEmpty) {
    bytes d = digits();
    buf_desc desc(-5, d.data());
    TypeParam c;
    c.src_buf = &desc;
    c.init_value = 0x1234;
    EXPECT_EQ(c.crc16(), 0x1234);
    // Type 1 complements the register at the end even when nothing was read, hence ~0x1234, which
    // is 0xFFFFEDCB.
    c.type = 1;
    EXPECT_EQ(c.crc32(), ~0x1234u);
}

// A source the calculators do not know gives the initial value back, cut to 0xA5A5 for CRC-16. It
// is not reported as a failure: status stays 0.
TYPED_TEST(CalcBuffer, UnknownSourceComputesNothing) {
    TypeParam c;
    c.source = 2;
    c.init_value = 0x5A5AA5A5;
    EXPECT_EQ(c.crc32(), 0x5A5AA5A5u);
    EXPECT_EQ(c.crc16(), 0xA5A5);
    EXPECT_EQ(c.status, 0);
}

// Types above 3 count as 3 and negative ones as 0, out to both ends of the 32-bit range. The
// buffer functions of calcrc_hs1 differ: they give the initial value back for such a type.
TEST(Calcrc1, BufferTypeIsClampedIntoRange) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    calcrc1 c;
    EXPECT_EQ(c.buf_crc16(&desc, 0, 7), check16[3]);
    EXPECT_EQ(c.buf_crc16(&desc, 0, -1), check16[0]);
    EXPECT_EQ(c.buf_crc32(&desc, 0, 0x7FFFFFFF), check32[3]);
    EXPECT_EQ(c.buf_crc32(&desc, 0, INT32_MIN), check32[0]);
}

// The bitwise functions write their tag into the diagnostic context while trace_enable is set, so
// the tag tells which one ran. For type 3 calcrc1 must end in crc32_lsb_inv, whose tag is
// A0002:0172.
TEST(Calcrc1, ComputesThroughTheTaggedFunctionsButHs1SetsNoTag) {
    diag_context *ctx = diag::current_context();
    const std::uint8_t saved = ctx->trace_enable;
    ctx->trace_enable = 1;
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());

    std::strcpy(ctx->tag, "none");
    calcrc1 plain;
    plain.src_buf = &desc;
    plain.type = 3;
    plain.crc32();
    EXPECT_STREQ(ctx->tag, "A0002:0172");

    // Clears the tag left by the calcrc1 run, which would otherwise be taken for one set by
    // calcrc_hs1.
    std::strcpy(ctx->tag, "none");
    calcrc_hs1 fast;
    fast.src_buf = &desc;
    fast.type = 3;
    fast.crc32();
    fast.crc16();
    EXPECT_STREQ(ctx->tag, "none");
    // The checks above are non-fatal, so this restore is reached even after one of them fails.
    ctx->trace_enable = saved;
}

// A subclass whose replacement of a slot shows that calls between operations go through the virtual table.
class counting_hs1 : public calcrc_hs1 {
public:
    // Each override counts its call, then runs the base version by its qualified name, so results
    // and table handling stay those of calcrc_hs1.
    int builds16 = 0, frees16 = 0, bufs16 = 0;
    std::uint16_t buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t k) noexcept override {
        ++bufs16;
        return calcrc_hs1::buf_crc16(buf, init, k);
    }
    std::int32_t build_table16(std::int32_t k) noexcept override {
        ++builds16;
        return calcrc_hs1::build_table16(k);
    }
    void free_table16() noexcept override {
        ++frees16;
        calcrc_hs1::free_table16();
    }
};

// crc16() must run build_table16, buf_crc16 and free_table16 once each, so two calls count two of
// each. A table kept from the first call would leave builds16 at 1.
TEST(CalcrcHs1, EachComputationBuildsAndFreesItsOwnTable) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    counting_hs1 c;
    c.src_buf = &desc;
    c.type = 2;
    c.init_value = 0;
    EXPECT_EQ(c.crc16(), check16[2]);
    EXPECT_EQ(c.table16, nullptr);
    EXPECT_EQ(c.crc16(), check16[2]);
    EXPECT_EQ(c.table16, nullptr);
    EXPECT_EQ(c.builds16, 2);
    EXPECT_EQ(c.bufs16, 2);
    EXPECT_EQ(c.frees16, 2);
    EXPECT_EQ(c.crc32(), check32[2]);
    EXPECT_EQ(c.table32, nullptr);
    EXPECT_EQ(c.builds16, 2);  // a CRC-32 computation builds only the 32-bit table
}

TEST(CalcrcHs1, TableEntryIsTheRegisterAfterOneByteFromZero) {
    calcrc_hs1 c;
    for (std::int32_t t : {0, 1, 2, 3, -1, 7}) {
        ASSERT_EQ(c.build_table16(t), 0);
        ASSERT_EQ(c.build_table32(t), 0);
        // Types 0 and 1 take the most-significant-first table; every other type, negative ones too, the other.
        const bool msb = t == 0 || t == 1;
        for (unsigned i = 0; i < 256; ++i) {
            const auto b = static_cast<unsigned char>(i);
            // A one-byte message from a zero register goes through exactly the eight shifts that
            // define entry i. For i = 1, most significant bit first, 0x0100 reaches 0x8000 after
            // seven shifts and the eighth leaves the generator itself, 0x1021.
            EXPECT_EQ(c.table16[i], msb ? crc16_msb(&b, 1, 0) : crc16_lsb(&b, 1, 0)) << "type " << t << " i " << i;
            EXPECT_EQ(c.table32[i], msb ? crc32_msb(&b, 1, 0) : crc32_lsb(&b, 1, 0)) << "type " << t << " i " << i;
        }
        c.free_table16();
        c.free_table32();
        EXPECT_EQ(c.table16, nullptr);
        EXPECT_EQ(c.table32, nullptr);
    }
}

TEST(CalcrcHs1, DirectUseWithTablesSharedByBitOrder) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    calcrc_hs1 c;
    // A table depends on the bit order alone; the complements of the inverted types happen in the
    // buffer functions. So a table built for type 1 also serves type 0, and the other way round.
    ASSERT_EQ(c.build_table16(1), 0);
    ASSERT_EQ(c.build_table32(0), 0);
    EXPECT_EQ(c.buf_crc16(&desc, 0, 0), check16[0]);
    EXPECT_EQ(c.buf_crc16(&desc, 0, 1), check16[1]);
    EXPECT_EQ(c.buf_crc32(&desc, 0, 0), check32[0]);
    EXPECT_EQ(c.buf_crc32(&desc, 0, 1), check32[1]);
    // A type outside 0..3 is not clamped here: nothing is computed.
    EXPECT_EQ(c.buf_crc16(&desc, 0x4321, 4), 0x4321);
    EXPECT_EQ(c.buf_crc32(&desc, 0x87654321u, -1), 0x87654321u);
    c.free_table16();
    c.free_table32();
}

// The table is the only heap request of a buffer computation, so failing the next request hits the
// build. buf_crc16 must then not be called at all, and the result is the initial value, 0x0203
// once cut to 16 bits.
TEST(CalcrcHs1, TableAllocationFailureComputesNothingAndSetsStatus) {
    HeapGuard guard;
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    counting_hs1 c;
    c.src_buf = &desc;
    c.init_value = 0x00010203;
    platform::heap_fail_nth(1);
    EXPECT_EQ(c.crc16(), 0x0203);
    EXPECT_EQ(c.status, crc_alloc_failed);
    EXPECT_EQ(c.table16, nullptr);
    EXPECT_EQ(c.bufs16, 0);

    // An armed failure is spent by the request it hits, so it is armed again for the 32-bit table;
    // the crc16() further down succeeds without a reset.
    platform::heap_fail_nth(1);
    EXPECT_EQ(c.crc32(), 0x00010203u);
    EXPECT_EQ(c.status, crc_alloc_failed);
    EXPECT_EQ(c.table32, nullptr);

    // A later success does not clear the status; clear_status() does.
    c.init_value = 0;
    EXPECT_EQ(c.crc16(), check16[0]);
    EXPECT_EQ(c.status, crc_alloc_failed);
    c.clear_status();
    EXPECT_EQ(c.status, 0);
}

TEST(CalcrcHs1, OneHeapRequestPerComputation) {
    bytes d = digits();
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    calcrc_hs1 c;
    c.src_buf = &desc;
    const std::uint64_t before = platform::heap_requests();
    c.crc16();
    c.crc32();
    EXPECT_EQ(platform::heap_requests() - before, 2u);
}

TEST(CalcrcHs1, ATableLeftBuiltIsReleasedWithTheObject) {
    // Under the address sanitizer a leak here fails the run.
    auto c = std::make_unique<calcrc_hs1>();
    ASSERT_EQ(c->build_table16(0), 0);
    ASSERT_EQ(c->build_table16(2), 0);  // a second build replaces the first table
    ASSERT_EQ(c->build_table32(2), 0);
    // Both tables are still built at this point, so the destructor has to release them.
    c.reset();
    SUCCEED();
}

// A derived class that fills its own 256-entry tables, here for other generators (0x8005 and 0x1EDC6F41, or
// their reflections), gets the table-driven result of those tables, whatever engine the processor has.
struct other_generator {
    // Each lsb value is the msb one with its bits reversed, as a right-shifting register needs:
    // 0x8005 is 1000 0000 0000 0101, reversed 1010 0000 0000 0001, which is 0xA001.
    std::uint32_t msb16 = 0x8005, lsb16 = 0xA001, msb32 = 0x1EDC6F41, lsb32 = 0x82F63B78;
};

// Computes a CRC for any generator one bit at a time, with the four types meaning what they mean
// in the calculators. poly must match the bit order of t: the reflected form for types 2 and 3.
template <typename Reg>
Reg bitwise_other(const unsigned char *p, std::size_t n, Reg r, std::int32_t t, Reg poly) {
    constexpr int w = static_cast<int>(sizeof(Reg) * 8);
    const bool msb = t < 2, inverted = t == 1 || t == 3;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned d = p[i];
        // i counts from the start of the message, so an inverted type needs the whole message in
        // one call.
        if (inverted && i < 2) d ^= 0xFFu;
        if (msb) {
            r = static_cast<Reg>(r ^ (static_cast<Reg>(d) << (w - 8)));
            // A 16-bit r is widened to int by the shift, so the casts drop the bit that leaves at
            // the top: 0x8001 becomes 0x10002, is cut to 0x0002 and, with 0x8005 folded in, gives
            // 0x8007.
            for (int b = 0; b < 8; ++b)
                r = (r >> (w - 1)) != 0 ? static_cast<Reg>(static_cast<Reg>(r << 1) ^ poly) : static_cast<Reg>(r << 1);
        } else {
            r = static_cast<Reg>(r ^ d);
            for (int b = 0; b < 8; ++b)
                r = (r & 1u) != 0 ? static_cast<Reg>((r >> 1) ^ poly) : static_cast<Reg>(r >> 1);
        }
    }
    return inverted ? static_cast<Reg>(~r) : r;
}

// The caller owns the returned table, which comes from platform::heap_alloc to match the heap_free
// in the builders below.
template <typename Reg>
Reg *own_table(bool msb, Reg poly) {
    auto *t = static_cast<Reg *>(platform::heap_alloc(256 * sizeof(Reg)));
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned char b = static_cast<unsigned char>(i);
        // Types 0 and 2 are the plain ones; an inverted type would complement both the index byte
        // and the finished entry.
        t[i] = bitwise_other<Reg>(&b, 1, 0, msb ? 0 : 2, poly);
    }
    return t;
}

// Replaces only the two builders; computing and freeing stay with calcrc_hs1. The generator arrays
// have no initial values, so they must be filled before the first computation, which reads them
// through the builders.
struct own_tables_calc : calcrc_hs1 {
    std::uint32_t poly16[2], poly32[2];  // most significant bit first, reflected
    std::int32_t build_table16(std::int32_t k) noexcept override {
        platform::heap_free(table16);
        // As unsigned, -1 becomes 0xFFFFFFFF, so this one comparison is true for types 0 and 1
        // only, the same split as in calcrc_hs1.
        const bool msb = static_cast<std::uint32_t>(k) < 2u;
        table16 = own_table<std::uint16_t>(msb, static_cast<std::uint16_t>(poly16[msb ? 0 : 1]));
        return 0;
    }
    std::int32_t build_table32(std::int32_t k) noexcept override {
        platform::heap_free(table32);
        const bool msb = static_cast<std::uint32_t>(k) < 2u;
        table32 = own_table<std::uint32_t>(msb, poly32[msb ? 0 : 1]);
        return 0;
    }
};

// A calculator that chose a fast engine from type and length alone would give the CRC of the
// standard generator here. The lengths go up to 70000 bytes so that long buffers have to respect
// the tables as well as short ones.
TEST(CalcrcHs1Derived, OwnTablesOfAnotherGeneratorAreHonouredEntryByEntry) {
    const other_generator g;
    crc_test::random_source rng(91);
    for (std::size_t n : {0u, 1u, 2u, 15u, 16u, 64u, 300u, 5000u, 70000u}) {
        bytes d = rng.data(n);
        buf_desc desc(static_cast<std::int32_t>(n), d.data());
        for (std::int32_t t = 0; t < 4; ++t) {
            own_tables_calc c;
            c.poly16[0] = g.msb16;
            c.poly16[1] = g.lsb16;
            c.poly32[0] = g.msb32;
            c.poly32[1] = g.lsb32;
            c.src_buf = &desc;
            c.type = t;
            c.init_value = rng.next();
            const auto i16 = static_cast<std::uint16_t>(c.init_value);
            const bool msb = t < 2;
            EXPECT_EQ(c.crc16(), bitwise_other<std::uint16_t>(d.data(), n, i16, t,
                                                              static_cast<std::uint16_t>(msb ? g.msb16 : g.lsb16)))
                << "n=" << n << " type " << t;
            EXPECT_EQ(c.crc32(), bitwise_other<std::uint32_t>(d.data(), n, c.init_value, t, msb ? g.msb32 : g.lsb32))
                << "n=" << n << " type " << t;
            EXPECT_EQ(c.table16, nullptr);
            EXPECT_EQ(c.table32, nullptr);
        }
    }
}

// The standard generators in a table of the derived class's own: the same values as the bit-by-bit functions.
TEST(CalcrcHs1Derived, OwnStandardTablesGiveTheStandardValues) {
    crc_test::random_source rng(92);
    const bytes d = rng.data(4099);
    buf_desc desc(static_cast<std::int32_t>(d.size()), const_cast<unsigned char *>(d.data()));
    for (std::int32_t t = 0; t < 4; ++t) {
        own_tables_calc c;
        c.poly16[0] = 0x1021;
        c.poly16[1] = 0x8408;
        c.poly32[0] = 0x04C11DB7;
        c.poly32[1] = 0xEDB88320;
        c.src_buf = &desc;
        c.type = t;
        c.init_value = 0x1234ABCD;
        EXPECT_EQ(c.crc16(), crc16_by_type[t](d.data(), 4099, 0xABCD)) << "type " << t;
        EXPECT_EQ(c.crc32(), crc32_by_type[t](d.data(), 4099, 0x1234ABCD)) << "type " << t;
    }
}

// A table built for one bit order and used with a type of the other is still honoured entry by entry: the
// result is what the table gives, not what the engine of the type's own order would give.
TEST(CalcrcHs1, ATableOfTheOtherBitOrderIsUsedAsItIs) {
    crc_test::random_source rng(93);
    bytes d = rng.data(1000);
    buf_desc desc(static_cast<std::int32_t>(d.size()), d.data());
    calcrc_hs1 c;
    ASSERT_EQ(c.build_table32(0), 0);  // most significant bit first
    std::uint32_t want = 7;
    // The least-significant-first step, worked by hand over the table just built: index by the low
    // byte, then shift right. Starting from 7, the first byte b gives entry 7 ^ b alone, as 7 >> 8
    // is 0.
    for (unsigned char b : d) want = c.table32[(want ^ b) & 0xFFu] ^ (want >> 8);
    EXPECT_EQ(c.buf_crc32(&desc, 7, 2), want);
    c.free_table32();
}

}  // namespace
}  // namespace brodix1d
