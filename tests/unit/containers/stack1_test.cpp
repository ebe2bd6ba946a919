/*
 * Exercises a stack of fixed capacity whose block comes from create. Pushes and pops report
 * trouble through status alone, which stays set until create or a later failure replaces it. The
 * tests therefore follow status, count and top through sequences of calls, including a create that
 * fails and an init that drops the block.
 */
#include "containers/stack1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "heap_failure.h"

namespace brodix1d {
namespace {

using testing::failing_request;

template <typename T>
class Stack1Instances : public ::testing::Test {};
using element_types = ::testing::Types<int, long>;
TYPED_TEST_SUITE(Stack1Instances, element_types);

TYPED_TEST(Stack1Instances, PushesAndPopsWithinTheCapacity) {
    stack1_t<TypeParam> s;
    EXPECT_EQ(s.block, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    s.push(1);  // no block: the stack is full
    EXPECT_EQ(s.status, -1405);

    ASSERT_EQ(s.create(2), 0);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.top, s.block);
    s.push(10);
    s.push(-20);
    EXPECT_EQ(s.status, 0);
    // The third push into two slots is refused and stores nothing, so count stays 2 and top stays
    // one past the last slot.
    s.push(30);
    EXPECT_EQ(s.status, -1405);
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.top, s.block + 2);
    EXPECT_EQ(s.pop(), -20);
    EXPECT_EQ(s.pop(), 10);
    EXPECT_EQ(s.status, -1405);  // a success does not clear it
    // An empty stack gives 0, which could also be a stored value; only status tells them apart.
    EXPECT_EQ(s.pop(), 0);
    EXPECT_EQ(s.status, -1505);
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.top, s.block);
}

TYPED_TEST(Stack1Instances, CreateReleasesTheHeldValues) {
    stack1_t<TypeParam> s;
    ASSERT_EQ(s.create(3), 0);
    s.push(1);
    s.push(2);
    s.pop();
    s.pop();
    s.pop();  // -1505
    s.push(5);
    ASSERT_EQ(s.create(1), 0);
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.capacity, 1u);
    s.push(7);
    EXPECT_EQ(s.pop(), 7);
    // Zero slots is a valid request, but the first push already overflows.
    ASSERT_EQ(s.create(0), 0);
    s.push(7);
    EXPECT_EQ(s.status, -1405);
}

TYPED_TEST(Stack1Instances, FailedCreateHoldsNoBlockAndStoresNothing) {
    stack1_t<TypeParam> s;
    ASSERT_EQ(s.create(4), 0);
    s.push(1);
    {
        failing_request fail;
        // The old block is given up even though the new one cannot be had, so the pushed 1 is
        // lost.
        EXPECT_EQ(s.create(8), -1);
    }
    EXPECT_EQ(s.status, -1902);
    EXPECT_EQ(s.block, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.count, 0u);
    s.push(3);
    EXPECT_EQ(s.status, -1405);
    EXPECT_EQ(s.pop(), 0);

    // A slot count whose byte size wraps round in 32-bit arithmetic is refused the same way.
    const std::uint64_t before = platform::heap_requests();
    // With four-byte elements, 0x40000001 slots need 0x100000004 bytes, which would wrap to 4 in
    // 32 bits.
    EXPECT_EQ(s.create(0x40000001u), -1);
    EXPECT_EQ(s.create(UINT32_MAX), -1);
    EXPECT_EQ(platform::heap_requests(), before);
    EXPECT_EQ(s.status, -1902);
    EXPECT_EQ(s.capacity, 0u);
    ASSERT_EQ(s.create(1), 0);  // usable again
}

TEST(Stack1, InitForgetsWithoutReleasing) {
    stack1_t<int> s;
    ASSERT_EQ(s.create(2), 0);
    // Keep the address before init clears it, or the block could no longer be freed.
    int *block = s.block;
    s.init();
    EXPECT_EQ(s.block, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    platform::heap_free(block);  // init hands the block back to whoever kept it
}

}  // namespace
}  // namespace brodix1d
