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

}  // namespace
}  // namespace brodix1d
