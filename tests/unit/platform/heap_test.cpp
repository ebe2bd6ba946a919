/*
 * Checks the heap's failure injection and its request counter. The fixture switches injection off
 * after each test, because the armed state lives in the heap and outlasts a test body. A test arms
 * a failure, and requests() then turns a run of allocations into a row of successes and failures.
 * The numbering starts afresh at each arming.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace brodix1d::platform {
namespace {

class Heap : public ::testing::Test {
protected:
    void TearDown() override { heap_fail_reset(); }

    // Makes `count` requests and returns which of them succeeded, freeing each block.
    static std::vector<bool> requests(int count) {
        std::vector<bool> ok;
        for (int i = 0; i < count; ++i) {
            void *block = heap_alloc(16);
            ok.push_back(block != nullptr);
            heap_free(block);
        }
        return ok;
    }
};

TEST_F(Heap, AZeroByteRequestGetsAUsableBlock) {
    void *block = heap_alloc(0);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 1);
    heap_free(block);
    heap_free(nullptr);
}

TEST_F(Heap, FailNthFailsThatRequestOnce) {
    heap_fail_nth(1);
    EXPECT_EQ(requests(2), (std::vector<bool>{false, true}));
    heap_fail_nth(3);
    EXPECT_EQ(requests(5), (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(Heap, FailFromFailsEveryRequestUntilReset) {
    heap_fail_from(2);
    EXPECT_EQ(requests(4), (std::vector<bool>{true, false, false, false}));
    heap_fail_reset();
    EXPECT_EQ(requests(2), (std::vector<bool>{true, true}));
}

TEST_F(Heap, ZeroSwitchesInjectionOffAndALaterCallReplacesAnEarlierOne) {
    heap_fail_from(1);
    // Zero also clears the standing heap_fail_from(1), so both requests succeed.
    heap_fail_nth(0);
    EXPECT_EQ(requests(2), (std::vector<bool>{true, true}));
    heap_fail_nth(1);
    heap_fail_from(0);
    EXPECT_EQ(requests(1), (std::vector<bool>{true}));
}

TEST_F(Heap, CountsEveryRequestFailedOnesIncluded) {
    const std::uint64_t before = heap_requests();
    heap_fail_nth(2);
    // The second of the three requests fails and still counts, so the difference is 3, not 2.
    requests(3);
    EXPECT_EQ(heap_requests() - before, 3u);
}

}  // namespace
}  // namespace brodix1d::platform
