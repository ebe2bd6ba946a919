#include "containers/string1.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/heap.h"

namespace brodix1d {
namespace {

TEST(String1Core, ConstructsCopiesAndAssignsTexts) {
    string1 a("hello");
    EXPECT_STREQ(a.text(), "hello");
    EXPECT_EQ(a.len, 5u);
    EXPECT_EQ(a.cap, 8u);
    string1 b(a);
    EXPECT_STREQ(b.text(), "hello");
    EXPECT_NE(b.text(), a.text());
    b = "a longer text";
    EXPECT_STREQ(b.text(), "a longer text");
    EXPECT_EQ(b.len, 13u);
    EXPECT_EQ(b.cap, 16u);
    EXPECT_STREQ(a.text(), "hello");
}

}  // namespace
}  // namespace brodix1d
