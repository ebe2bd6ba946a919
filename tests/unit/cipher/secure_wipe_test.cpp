/*
 * Wipes 8 bytes in the middle of a 12-byte block and checks that the two bytes on either side keep
 * their values.
 */
#include "cipher/secure_wipe.h"

#include <gtest/gtest.h>

namespace brodix1d {
namespace {

TEST(SecureWipe, ZeroesExactlyTheGivenBytes) {
    unsigned char block[12];
    // Nonzero start values make a missed byte visible.
    for (unsigned i = 0; i < 12; ++i) block[i] = static_cast<unsigned char>(0xA0 + i);
    secure_wipe(block + 2, 8);
    EXPECT_EQ(block[0], 0xA0);
    EXPECT_EQ(block[1], 0xA1);
    for (unsigned i = 2; i < 10; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[10], 0xAA);
    EXPECT_EQ(block[11], 0xAB);
}

}  // namespace
}  // namespace brodix1d
