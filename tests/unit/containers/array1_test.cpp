#include "containers/array1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "heap_failure.h"

namespace brodix1d {
namespace {

using testing::failing_request;

// Every element from lo to hi, read through get.
std::vector<std::int32_t> values(array1 &a) {
    std::vector<std::int32_t> out;
    for (std::int64_t i = a.lo; i <= a.hi; ++i) {
        std::int32_t v = -999;
        EXPECT_EQ(a.get(static_cast<std::int32_t>(i), &v), 0);
        out.push_back(v);
    }
    return out;
}

void expect_shape(const array1 &a, std::int32_t lo, std::int32_t hi, std::int32_t count, std::int32_t cap) {
    EXPECT_EQ(a.lo, lo);
    EXPECT_EQ(a.hi, hi);
    EXPECT_EQ(a.get_count(), count);
    EXPECT_EQ(a.get_cap(), cap);
}

TEST(Array1Setup, RangesAndRefusals) {
    array1 a(1, 10, 5);
    expect_shape(a, 1, 10, 10, 10);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.set(1, 11), 0);
    EXPECT_EQ(a.set(10, 20), 0);

    array1 e(5, 4, 3);
    expect_shape(e, 5, 4, 0, 3);
    EXPECT_NE(e.elems, nullptr);

    array1 z;
    EXPECT_EQ(z.setup(5, 4, 0), -1);  // an empty range with no increment
    EXPECT_EQ(z.status, -1717);
    expect_shape(z, 5, 4, 0, 0);
    EXPECT_EQ(z.elems, nullptr);

    EXPECT_EQ(a.setup(5, 3, 2), -1);  // hi + 1 < lo: nothing changes
    EXPECT_EQ(a.status, -1717);
    expect_shape(a, 1, 10, 10, 10);
    EXPECT_EQ(a.setup(1, 2, -1), -1);
    expect_shape(a, 1, 10, 10, 10);
    std::int32_t v = 0;
    EXPECT_EQ(a.get(10, &v), 0);
    EXPECT_EQ(v, 20);

    EXPECT_EQ(a.setup(-3, -1, 0), 0);  // a fresh block and a cleared status
    EXPECT_EQ(a.status, 0);
    expect_shape(a, -3, -1, 3, 3);

    array1 wide(INT32_MIN, INT32_MAX, 1);  // 2^32 elements: no 32-bit process holds that
    EXPECT_EQ(wide.status, -1901);
    EXPECT_EQ(wide.get_count(), 0);
    EXPECT_EQ(wide.elems, nullptr);
    expect_shape(wide, 0, -1, 0, 0);
    EXPECT_EQ(wide.grow, 1);
}

TEST(Array1Access, IndexChecks) {
    array1 a(-2, 2, 0);
    for (std::int32_t i = -2; i <= 2; ++i) EXPECT_EQ(a.set(i, i * 10), 0);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{-20, -10, 0, 10, 20}));
    std::int32_t v = 7;
    std::int32_t *p = nullptr;
    for (std::int32_t bad : {-3, 3, INT32_MIN, INT32_MAX}) {
        a.status = 0;
        EXPECT_EQ(a.get(bad, &v), -1);
        EXPECT_EQ(a.status, -1717);
        a.status = 0;
        EXPECT_EQ(a.get_ptr(bad, &p), -1);
        EXPECT_EQ(a.status, -1717);
        a.status = 0;
        EXPECT_EQ(a.set(bad, 1), -1);
        EXPECT_EQ(a.status, -1717);
        EXPECT_EQ(a.elem_ptr(bad), a.elems);  // outside the range: the first slot
    }
    EXPECT_EQ(v, 7);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(a.get_ptr(1, &p), 0);
    EXPECT_EQ(*p, 10);
    EXPECT_EQ(a.elem_ptr(2), a.elems + 4);
    EXPECT_EQ(array1().elem_ptr(0), nullptr);

    EXPECT_EQ(a.set_grow(-1), -1);
    EXPECT_EQ(a.status, -1717);
    EXPECT_EQ(a.grow, 0);
    a.status = 0;
    EXPECT_EQ(a.set_grow(4), 0);
    EXPECT_EQ(a.grow, 4);
    EXPECT_EQ(a.get_cap(), 5);  // storage unchanged
}

TEST(Array1Edit, FixedSizeRefusesInsertAndRemoveWithoutStatus) {
    array1 a(0, 2, 0);
    a.status = -1717;  // set by an earlier failure; left alone
    EXPECT_EQ(a.insert_at(0, 1), -1);
    EXPECT_EQ(a.remove_at(0), -1);
    EXPECT_EQ(a.add(1, 1), -1);
    EXPECT_EQ(a.drop(0), -1);
    EXPECT_EQ(a.status, -1717);
    a.status = 0;
    EXPECT_EQ(a.insert_at(0, 1), -1);
    EXPECT_EQ(a.status, 0);
    expect_shape(a, 0, 2, 3, 3);
}

TEST(Array1Edit, InsertIntoAnEmptyArrayAndBadIndexes) {
    array1 a(5, 4, 2);
    EXPECT_EQ(a.insert_at(6, 1), -1);
    EXPECT_EQ(a.status, -1717);
    EXPECT_EQ(a.insert_at(4, 1), -1);
    EXPECT_EQ(a.insert_at(5, 50), 0);
    expect_shape(a, 5, 5, 1, 2);
    EXPECT_EQ(a.insert_at(7, 1), -1);
    EXPECT_EQ(a.insert_at(6, 60), 0);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{50, 60}));
    EXPECT_EQ(a.remove_at(4), -1);
    EXPECT_EQ(a.remove_at(7), -1);
    EXPECT_EQ(a.status, -1717);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{50, 60}));
}

TEST(Array1Edit, GrowsAndShrinksByTheIncrementKeepingTheValues) {
    array1 a(10, 9, 4);
    std::vector<std::int32_t> model;
    // Growth: the capacity steps up by 4 each time the block is full; values are checked after every step.
    for (std::int32_t n = 1; n <= 13; ++n) {
        ASSERT_EQ(a.add(n * 100, 1), 0);
        model.push_back(n * 100);
        EXPECT_EQ(values(a), model) << n;
        expect_shape(a, 10, 9 + n, n, ((n + 3) / 4) * 4);
    }
    // Insertions in the middle and at the front shift the later elements.
    ASSERT_EQ(a.insert_at(13, -1), 0);
    model.insert(model.begin() + 3, -1);
    ASSERT_EQ(a.add(-2, 0), 0);
    model.insert(model.begin(), -2);
    EXPECT_EQ(values(a), model);
    expect_shape(a, 10, 24, 15, 16);

    // Shrinkage: the block loses 4 slots whenever more than 4 are free after a removal.
    const struct {
        std::int32_t index;  // removed index, or INT32_MIN for drop at the end, INT32_MAX for drop at the front
        std::int32_t cap;    // capacity afterwards
    } steps[] = {{12, 16}, {INT32_MIN, 16}, {INT32_MAX, 16}, {10, 12}, {17, 12},       {INT32_MIN, 12}, {11, 12},
                 {10, 8},  {10, 8},         {12, 8},         {10, 8},  {INT32_MIN, 4}, {10, 4},         {10, 4}};
    for (const auto &s : steps) {
        if (s.index == INT32_MIN) {
            ASSERT_EQ(a.drop(1), 0);
            model.pop_back();
        } else if (s.index == INT32_MAX) {
            ASSERT_EQ(a.drop(0), 0);
            model.erase(model.begin());
        } else {
            ASSERT_EQ(a.remove_at(s.index), 0);
            model.erase(model.begin() + (s.index - 10));
        }
        EXPECT_EQ(values(a), model) << s.index;
        const auto n = static_cast<std::int32_t>(model.size());
        expect_shape(a, 10, 9 + n, n, s.cap);
    }
    EXPECT_EQ(a.get_count(), 1);
    ASSERT_EQ(a.drop(1), 0);
    expect_shape(a, 10, 9, 0, 4);
    EXPECT_EQ(a.drop(1), 0);  // nothing left to remove
    EXPECT_EQ(a.remove_at(3), 0);
    EXPECT_EQ(a.status, 0);
}

TEST(Array1Edit, ShrinkRuleWithTwelveSlots) {
    array1 a(0, 8, 4);  // 9 elements, cap 9: grow to 12 by one insertion past a full block
    ASSERT_EQ(a.add(9, 1), 0);
    expect_shape(a, 0, 9, 10, 13);
    ASSERT_EQ(a.setup(0, 11, 4), 0);
    for (std::int32_t i = 0; i <= 11; ++i) a.set(i, i);
    ASSERT_EQ(a.drop(1), 0);
    ASSERT_EQ(a.drop(1), 0);
    ASSERT_EQ(a.drop(1), 0);
    expect_shape(a, 0, 8, 9, 12);
    ASSERT_EQ(a.drop(1), 0);  // 8 + 4 is not below 12
    expect_shape(a, 0, 7, 8, 12);
    ASSERT_EQ(a.drop(1), 0);
    expect_shape(a, 0, 6, 7, 8);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(Array1Edit, AddAtTheFront) {
    array1 a(0, 2, 1);
    a.set(0, 7);
    a.set(1, 8);
    a.set(2, 9);
    ASSERT_EQ(a.add(6, 0), 0);
    expect_shape(a, 0, 3, 4, 4);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{6, 7, 8, 9}));
}

TEST(Array1Edit, IndexRangeEndsAtTheLargest32BitIndex) {
    array1 a(INT32_MAX, INT32_MAX - 1, 1);
    ASSERT_EQ(a.add(1, 1), 0);
    EXPECT_EQ(a.hi, INT32_MAX);
    EXPECT_EQ(a.add(2, 1), -1);  // hi + 1 does not exist
    EXPECT_EQ(a.status, -1717);
    EXPECT_EQ(a.insert_at(INT32_MAX, 2), -1);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{1}));
}

TEST(Array1Copy, CopiesRangeIncrementAndValues) {
    array1 a(3, 7, 10);
    for (std::int32_t i = 3; i <= 7; ++i) a.set(i, i * i);
    const array1 b(a);
    EXPECT_EQ(b.lo, 3);
    EXPECT_EQ(b.hi, 7);
    EXPECT_EQ(b.grow, 10);
    EXPECT_EQ(b.cap, 10);
    EXPECT_NE(b.elems, a.elems);
    array1 c(0, 0, 1);
    c = b;
    EXPECT_EQ(values(c), (std::vector<std::int32_t>{9, 16, 25, 36, 49}));
    EXPECT_EQ(c.cap, 10);
    const array1 &self = c;  // assignment to itself, through a reference as it happens in real code
    c = self;
    EXPECT_EQ(values(c), (std::vector<std::int32_t>{9, 16, 25, 36, 49}));

    array1 d(0, 40, 2);
    EXPECT_EQ(d.assign(array1()), -1);  // a source without range or increment cannot be set up
    EXPECT_EQ(d.status, -1717);
    EXPECT_EQ(d.elems, nullptr);
}

TEST(Array1OutOfMemory, SetupLeavesAnEmptyArray) {
    array1 a(0, 3, 2);
    {
        failing_request fail;
        EXPECT_EQ(a.setup(1, 5, 2), -1);
    }
    EXPECT_EQ(a.status, -1901);
    EXPECT_EQ(a.elems, nullptr);
    expect_shape(a, 0, -1, 0, 0);
    EXPECT_EQ(a.grow, 2);
    std::int32_t v = 0;
    EXPECT_EQ(a.get(0, &v), -1);  // no index is valid without a block
    EXPECT_EQ(a.add(4, 1), 0);    // and the array is usable
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{4}));

    array1 b(0, 0, 0);
    const array1 source(0, 1, 0);
    {
        failing_request fail;
        b = source;
    }
    EXPECT_EQ(b.status, -1901);
    EXPECT_EQ(b.get_count(), 0);
}

TEST(Array1OutOfMemory, GrowthAndShrinkageKeepTheOldBlock) {
    array1 a(0, 1, 2);
    a.set(0, 1);
    a.set(1, 2);
    std::int32_t *block = a.elems;
    {
        failing_request fail;
        EXPECT_EQ(a.add(3, 1), -1);
    }
    EXPECT_EQ(a.status, -1901);
    EXPECT_EQ(a.elems, block);
    expect_shape(a, 0, 1, 2, 2);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{1, 2}));

    a.status = 0;
    ASSERT_EQ(a.add(3, 1), 0);
    ASSERT_EQ(a.add(4, 1), 0);
    ASSERT_EQ(a.add(5, 1), 0);
    expect_shape(a, 0, 4, 5, 6);
    ASSERT_EQ(a.drop(1), 0);
    block = a.elems;
    {
        failing_request fail;
        EXPECT_EQ(a.drop(1), -1);  // the element is gone; the block stays at its size
    }
    EXPECT_EQ(a.status, -1901);
    EXPECT_EQ(a.elems, block);
    expect_shape(a, 0, 2, 3, 6);
    EXPECT_EQ(values(a), (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(a.drop(1), 0);  // the next removal shrinks it
    expect_shape(a, 0, 1, 2, 4);
}

TEST(Array1Ranges, MoveAndCopyRanges) {
    std::int32_t b[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    move_range(b, 1, 3, 2);  // overlapping, upwards
    EXPECT_EQ(std::vector<std::int32_t>(b, b + 8), (std::vector<std::int32_t>{0, 1, 1, 2, 3, 5, 6, 7}));
    move_range(b, 2, 4, 1);  // overlapping, downwards
    EXPECT_EQ(std::vector<std::int32_t>(b, b + 8), (std::vector<std::int32_t>{0, 1, 2, 3, 3, 5, 6, 7}));
    for (auto args : {std::vector<std::int32_t>{3, 2, 0}, {-1, 2, 4}, {1, -1, 4}, {1, 2, -1}, {2, 4, 2}}) {
        move_range(b, args[0], args[1], args[2]);
    }
    EXPECT_EQ(std::vector<std::int32_t>(b, b + 8), (std::vector<std::int32_t>{0, 1, 2, 3, 3, 5, 6, 7}));

    std::int32_t t[4] = {9, 9, 9, 9};
    copy_range(b, 5, 7, t, 1);
    copy_range(b, 3, 2, t, 0);
    copy_range(b, -1, 2, t, 0);
    copy_range(b, 0, 0, t, -1);
    EXPECT_EQ(std::vector<std::int32_t>(t, t + 4), (std::vector<std::int32_t>{9, 5, 6, 7}));
}

// Ranges at both ends of the 32-bit index range: emptying an array whose lo is INT32_MIN must not turn it into
// one that accepts every index, and the last index never passes INT32_MAX.
TEST(Array1Limits, EmptyArrayAtTheLowestIndexAcceptsNoIndex) {
    array1 a(INT32_MIN, INT32_MIN, 1);
    ASSERT_EQ(a.drop(1), 0);
    EXPECT_EQ(a.get_count(), 0);
    EXPECT_EQ(a.set(1000, 42), -1);
    EXPECT_EQ(a.status, array_bad_argument);
    std::int32_t v = 0;
    EXPECT_EQ(a.get(INT32_MIN, &v), -1);
    EXPECT_EQ(a.get(INT32_MAX, &v), -1);
    EXPECT_EQ(a.remove_at(INT32_MAX), 0);  // nothing to remove
    EXPECT_EQ(a.drop(1), 0);
    EXPECT_EQ(a.get_count(), 0);

    // Still usable: adding at either end puts the element at the lowest index.
    ASSERT_EQ(a.add(7, 1), 0);
    ASSERT_EQ(a.add(6, 0), 0);
    EXPECT_EQ(a.lo, INT32_MIN);
    EXPECT_EQ(a.hi, INT32_MIN + 1);
    ASSERT_EQ(a.get(INT32_MIN, &v), 0);
    EXPECT_EQ(v, 6);
    ASSERT_EQ(a.get(INT32_MIN + 1, &v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(*a.elem_ptr(INT32_MIN + 1), 7);

    // A copy of the emptied array is empty too (its range is not taken as the whole 32-bit range).
    array1 e(INT32_MIN, INT32_MIN, 1);
    ASSERT_EQ(e.drop(0), 0);
    array1 c;
    EXPECT_EQ(c.assign(e), 0);
    EXPECT_EQ(c.get_count(), 0);
    EXPECT_EQ(c.lo, INT32_MIN);
    EXPECT_EQ(c.set(0, 1), -1);
    EXPECT_EQ(c.add(5, 1), 0);
    ASSERT_EQ(c.get(INT32_MIN, &v), 0);
    EXPECT_EQ(v, 5);
}

TEST(Array1Limits, HighestIndexIsNeverPassed) {
    array1 a(INT32_MAX, INT32_MAX, 1);
    ASSERT_EQ(a.set(INT32_MAX, 3), 0);
    EXPECT_EQ(a.add(4, 1), -1);
    EXPECT_EQ(a.status, array_bad_argument);
    EXPECT_EQ(a.insert_at(INT32_MAX, 4), -1);
    EXPECT_EQ(a.get_count(), 1);
    std::int32_t v = 0;
    EXPECT_EQ(a.get(INT32_MIN, &v), -1);
    ASSERT_EQ(a.drop(0), 0);
    EXPECT_EQ(a.hi, INT32_MAX - 1);
    EXPECT_EQ(a.add(9, 1), 0);
    ASSERT_EQ(a.get(INT32_MAX, &v), 0);
    EXPECT_EQ(v, 9);

    // An index far from lo whose distance does not fit 32 bits.
    array1 b(-1, 1, 1);
    EXPECT_EQ(b.set(INT32_MAX, 1), -1);
    EXPECT_EQ(b.get(INT32_MIN, &v), -1);
    EXPECT_EQ(b.elem_ptr(INT32_MAX), b.elems);
}

}  // namespace
}  // namespace brodix1d
