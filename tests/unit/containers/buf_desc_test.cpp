/*
 * Checks that a descriptor starts empty, gives byte addresses by offset from its base, and is
 * emptied again by clear.
 */
#include "containers/buf_desc.h"

#include <gtest/gtest.h>

namespace brodix1d {
namespace {

TEST(BufDesc, ClearsOnConstructionAndAddressesBytes) {
    buf_desc d;
    EXPECT_EQ(d.length, 0);
    EXPECT_EQ(d.data(), nullptr);
    unsigned char bytes[8] = {};
    d = buf_desc(8, bytes);
    EXPECT_EQ(d.data(), bytes);
    EXPECT_EQ(d.at(5), bytes + 5);
    EXPECT_EQ(d.clear(), 0);
    EXPECT_EQ(d.length, 0);
    EXPECT_EQ(d.base, nullptr);
}

}  // namespace
}  // namespace brodix1d
