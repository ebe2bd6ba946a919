/*
 * Exercises the life of one heap block held by smem1_t: allocation, element addressing, refusal of
 * a second block, release, and failed requests. The typed tests repeat this for element sizes of
 * 1, 2 and 4 bytes. Outcomes are read from the return value together with status, allocated and
 * count, which outlive a single call, so the order of calls within a test matters.
 */
#include "containers/smem1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "heap_failure.h"

namespace brodix1d {
namespace {

using testing::failing_request;

template <typename T>
class Smem1Instances : public ::testing::Test {};
using instance_types = ::testing::Types<char, unsigned char, std::uint16_t, std::int32_t, std::uint32_t>;
TYPED_TEST_SUITE(Smem1Instances, instance_types);

TYPED_TEST(Smem1Instances, AllocatesTheDefaultCountAndAddressesElementsBySize) {
    smem1_t<TypeParam> m;
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.default_count, 8192);
    EXPECT_EQ(m.count, 0);
    ASSERT_EQ(m.alloc(), 0);
    EXPECT_EQ(m.allocated, 1);
    EXPECT_EQ(m.count, 8192);
    EXPECT_EQ(m.status, 0);
    // The whole block is writable (the sanitizer build checks the size).
    std::memset(m.data(), 0x5A, 8192 * sizeof(TypeParam));
    // The distance is taken in bytes: element 7 of a std::uint16_t block lies 14 bytes in.
    EXPECT_EQ(reinterpret_cast<char *>(m.at(7)) - reinterpret_cast<char *>(m.data()),
              static_cast<std::ptrdiff_t>(7 * sizeof(TypeParam)));
    EXPECT_EQ(m.release(), 0);
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.allocated, 0);

    // The default is read when alloc runs, so changing it on an existing object affects the next
    // block.
    m.default_count = 3;
    ASSERT_EQ(m.alloc(), 0);
    EXPECT_EQ(m.count, 3);
}

TYPED_TEST(Smem1Instances, SecondAllocIsRefusedAndKeepsTheFirstBlock) {
    smem1_t<TypeParam> m(10);
    TypeParam *first = m.data();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m.alloc(20), -1);
    EXPECT_EQ(m.status, -1903);
    // count holds the last requested number even after a refusal: the block kept here still has 10
    // elements, so count is no bound for it.
    EXPECT_EQ(m.count, 20);
    EXPECT_EQ(m.data(), first);
    EXPECT_EQ(m.allocated, 1);
}

TYPED_TEST(Smem1Instances, ReleaseWithoutBlockIsRefused) {
    smem1_t<TypeParam> m;
    EXPECT_EQ(m.release(), -1);
    EXPECT_EQ(m.status, -1904);
    ASSERT_EQ(m.alloc(1), 0);
    EXPECT_EQ(m.release(), 0);
    // Reset first, because the successful alloc and release leave the earlier -1904 in place and
    // would hide whether the second refusal sets it.
    m.status = 0;
    EXPECT_EQ(m.release(), -1);
    EXPECT_EQ(m.status, -1904);
}

TYPED_TEST(Smem1Instances, FailedHeapRequestLeavesNoBlockAndAStickyStatus) {
    smem1_t<TypeParam> m;
    {
        // The scope ends before the later alloc, which needs the heap working again.
        failing_request fail;
        EXPECT_EQ(m.alloc(16), -1);
    }
    EXPECT_EQ(m.status, -1902);
    EXPECT_EQ(m.allocated, 0);
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.count, 16);
    EXPECT_EQ(m.release(), -1);  // nothing is held
    EXPECT_EQ(m.status, -1904);
    // The refused release replaced -1902 with -1904, so the code is put back before testing that a
    // success keeps it.
    m.status = -1902;
    ASSERT_EQ(m.alloc(16), 0);
    EXPECT_EQ(m.status, -1902);  // a success does not clear it
}

TYPED_TEST(Smem1Instances, HugeOrNegativeCountsFailWithoutAskingTheHeap) {
    // Counts whose byte size a 32-bit process could never obtain, including the ones whose byte size wraps round
    // to a small number in 32-bit arithmetic.
    const std::int32_t counts[] = {-1, INT32_MIN, static_cast<std::int32_t>(0x80000000u / sizeof(TypeParam) + 1)};
    // With four-byte elements the third count is 0x20000001, whose byte size 0x80000004 is above
    // INT32_MAX.
    for (std::int32_t n : counts) {
        if (sizeof(TypeParam) == 1 && n > 0) continue;  // every positive count of bytes fits
        smem1_t<TypeParam> m;
        // An unchanged request counter shows that the size check comes before the heap call.
        const std::uint64_t before = platform::heap_requests();
        EXPECT_EQ(m.alloc(n), -1) << n;
        EXPECT_EQ(platform::heap_requests(), before) << n;
        EXPECT_EQ(m.status, -1902);
        EXPECT_EQ(m.count, n);
        EXPECT_EQ(m.data(), nullptr);
        EXPECT_EQ(m.alloc(4), 0);  // still usable
    }
}

TEST(Smem1, ZeroCountHoldsAMinimalBlock) {
    smem1_t<std::uint32_t> m(0);
    EXPECT_EQ(m.allocated, 1);
    EXPECT_NE(m.data(), nullptr);
    EXPECT_EQ(m.count, 0);
}

TEST(Smem1, TextConstructorCopiesTheTextAndItsZero) {
    smem1_t<char> m("abc");
    // Three characters and the closing zero.
    EXPECT_EQ(m.count, 4);
    EXPECT_STREQ(m.data(), "abc");

    smem1_t<std::uint32_t> wide("abcdefg");  // a byte copy into 8 elements
    EXPECT_EQ(wide.count, 8);
    EXPECT_STREQ(reinterpret_cast<const char *>(wide.data()), "abcdefg");
}

TEST(Smem1, TextConstructorFailureHoldsNoBlock) {
    // Must be declared before m, whose constructor makes the request that is to fail.
    failing_request fail;
    smem1_t<char> m("abc");
    EXPECT_EQ(m.allocated, 0);
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.status, -1902);
}

TEST(Smem1, NullTextIsAnEmptyText) {
    smem1_t<char> m(static_cast<const char *>(nullptr));
    EXPECT_EQ(m.allocated, 1);
    // No characters, but the closing zero still takes one element.
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.status, 0);
    EXPECT_STREQ(m.data(), "");
}

}  // namespace
}  // namespace brodix1d
