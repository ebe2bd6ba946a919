/*
 * Runs des_parity on whole keys held in a request, first over all 256 byte values and then on a
 * key with its expected result written out. The call rewrites req.key in place and returns 0, so
 * the checks read the key after it.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>

#include "cipher/des_engine.h"

namespace brodix1d {
namespace {

TEST(DesParity, EveryByteValueGetsOddParityInItsLowBitOnly) {
    // The 32 keys of 8 consecutive values cover 0 to 255 once each.
    for (unsigned first = 0; first < 256; first += 8) {
        des_request req{};
        for (unsigned i = 0; i < 8; ++i) req.key[i] = static_cast<unsigned char>(first + i);
        EXPECT_EQ(des_parity(req), 0);
        for (unsigned i = 0; i < 8; ++i) {
            const unsigned before = first + i;
            EXPECT_EQ(req.key[i] & 0xFEu, before & 0xFEu) << before;
            EXPECT_EQ(std::bitset<8>(req.key[i]).count() % 2, 1u) << before;
        }
    }
}

TEST(DesParity, EvenParityKeyChangesOnlyInTheLowBits) {
    des_request req{};
    // For example, 0x03 has two ones, so its low bit is cleared to give 0x02, while 0x00 becomes
    // 0x01.
    const unsigned char even[8] = {0x00, 0x03, 0xFF, 0x11, 0x22, 0x44, 0x88, 0x7E};
    const unsigned char odd[8] = {0x01, 0x02, 0xFE, 0x10, 0x23, 0x45, 0x89, 0x7F};
    std::memcpy(req.key, even, 8);
    unsigned char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    req.text = buf_desc(8, buffer);
    EXPECT_EQ(des_parity(req), 0);
    EXPECT_EQ(std::memcmp(req.key, odd, 8), 0);
    // No data is processed, and a second run keeps an odd-parity key as it is.
    const unsigned char buffer_before[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(buffer, buffer_before, 8), 0);
    EXPECT_EQ(des_parity(req), 0);
    EXPECT_EQ(std::memcmp(req.key, odd, 8), 0);
}

}  // namespace
}  // namespace brodix1d
