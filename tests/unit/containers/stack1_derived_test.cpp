// A derived stack, in a file of its own: with the derived type in sight, the optimiser's guesses about the
// virtual calls of plain stacks elsewhere would otherwise draw false array-bounds warnings.
#include <gtest/gtest.h>

#include "containers/stack1.h"

namespace brodix1d {
namespace {

template <typename T>
class Stack1Derived : public ::testing::Test {};
using element_types = ::testing::Types<int, long>;
TYPED_TEST_SUITE(Stack1Derived, element_types);

// A derived stack whose replacements of init and release are seen by every operation that calls them.
template <typename T>
class counting_stack : public stack1_t<T> {
public:
    int releases = 0;
    void release() noexcept override {
        ++releases;
        stack1_t<T>::release();
    }
    ~counting_stack() override { this->release(); }
};

TYPED_TEST(Stack1Derived, CreateCallsTheReplacedRelease) {
    counting_stack<TypeParam> s;
    ASSERT_EQ(s.create(2), 0);
    ASSERT_EQ(s.create(3), 0);
    EXPECT_EQ(s.releases, 2);
    stack1_t<TypeParam> &base = s;
    base.release();
    EXPECT_EQ(s.releases, 3);
    EXPECT_EQ(s.block, nullptr);
}

// The virtual table holds init in slot 0 and release in slot 1, where a caller that reaches the object through
// its table by slot number finds them.  A call through slot k runs the derived replacement of that operation.
#if defined(_WIN32) && defined(__i386__)
// Member functions of 32-bit Windows take `this` in ECX.  The compiler still applies the convention to a plain
// function pointer; it only warns (pedantically) that the pointer is not a member function's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
using slot_function = void(__attribute__((thiscall)) *)(void *);
#pragma GCC diagnostic pop
#else
using slot_function = void (*)(void *);
#endif

void call_slot(void *object, int slot) {
    slot_function const *table = *static_cast<slot_function const *const *>(object);
    table[slot](object);
}

template <typename T>
class marking_stack : public stack1_t<T> {
public:
    int inits = 0;
    int releases = 0;
    void init() noexcept override {
        ++inits;
        stack1_t<T>::init();
    }
    void release() noexcept override {
        ++releases;
        stack1_t<T>::release();
    }
};

TYPED_TEST(Stack1Derived, InitAndReleaseHoldTheFirstTwoSlots) {
    marking_stack<TypeParam> s;
    ASSERT_EQ(s.create(4), 0);
    s.push(5);
    const int releases = s.releases;
    call_slot(&s, 1);
    EXPECT_EQ(s.releases, releases + 1);
    EXPECT_EQ(s.block, nullptr);
    EXPECT_EQ(s.count, 0u);
    ASSERT_EQ(s.create(2), 0);
    const auto *held = s.block;
    call_slot(&s, 0);
    EXPECT_EQ(s.inits, 1);
    EXPECT_EQ(s.block, nullptr);
    platform::heap_free(const_cast<TypeParam *>(held));  // init forgets the block without releasing it
}

}  // namespace
}  // namespace brodix1d
