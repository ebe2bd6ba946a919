#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "cipher/des_engine.h"
#include "cipher/schedule/des_schedule_x86.h"
#include "platform/cpu_features.h"

namespace brodix1d {
namespace {

des_request scheduled(const unsigned char (&key)[8]) {
    des_request req{};
    std::memcpy(req.key, key, 8);
    des_schedule(req);
    return req;
}

// Key 13 34 57 79 9B BC DF F1.  Round key 1 worked out by hand through PC-1, one left shift and PC-2:
//   000110 110000 001011 101111 111111 000111 000001 110010
// and round key 16: 110010 110011 110110 001011 000011 100001 011111 110101.
// Groups 1, 3, 5, 7 go into the first word and 2, 4, 6, 8 into the second, one per byte.
TEST(DesSchedule, MatchesRoundKeysComputedByHand) {
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const des_request req = scheduled(key);
    EXPECT_EQ(req.subkeys[0][0], 0x060B3F01u);   // 000110 001011 111111 000001
    EXPECT_EQ(req.subkeys[0][1], 0x302F0732u);   // 110000 101111 000111 110010
    EXPECT_EQ(req.subkeys[15][0], 0x3236031Fu);  // 110010 110110 000011 011111
    EXPECT_EQ(req.subkeys[15][1], 0x330B2135u);  // 110011 001011 100001 110101
}

TEST(DesSchedule, IgnoresParityBitsAndKeepsTheHighBitsOfEachByteClear) {
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const unsigned char flipped[8] = {0x12, 0x35, 0x56, 0x78, 0x9A, 0xBD, 0xDE, 0xF0};
    const des_request a = scheduled(key);
    const des_request b = scheduled(flipped);
    EXPECT_EQ(std::memcmp(a.subkeys, b.subkeys, sizeof a.subkeys), 0);
    for (const auto &round : a.subkeys) {
        EXPECT_EQ(round[0] & 0xC0C0C0C0u, 0u);
        EXPECT_EQ(round[1] & 0xC0C0C0C0u, 0u);
    }
}

TEST(DesSchedule, AllOneKeyGivesAllOneRoundKeys) {
    // Rotation and selection of halves that are all ones yield ones in every group and round.
    const unsigned char key[8] = {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
    const des_request req = scheduled(key);
    for (const auto &round : req.subkeys) {
        EXPECT_EQ(round[0], 0x3F3F3F3Fu);
        EXPECT_EQ(round[1], 0x3F3F3F3Fu);
    }
}

// The SSSE3 form, where the build has it, against the portable schedule on random keys; and the choice: with SSSE3
// switched off, des_schedule takes the portable path and still gives the round keys worked out by hand.
TEST(DesSchedule, TheSsse3FormEqualsThePortableOne) {
#if BRODIX1D_DES_SCHEDULE_SSSE3
    if (!platform::cpu_has(platform::cpu_feature::ssse3)) GTEST_SKIP() << "the processor has no SSSE3";
    std::mt19937_64 rng(0x5C4Eu);
    for (int trial = 0; trial < 1000; ++trial) {
        unsigned char key[8];
        const std::uint64_t w = rng();
        std::memcpy(key, &w, 8);
        std::uint32_t fast[16][2], plain[16][2];
        std::memset(fast, 0xA5, sizeof fast);
        des_schedule_ssse3(key, fast);
        des_schedule_portable(key, plain);
        ASSERT_EQ(std::memcmp(fast, plain, sizeof fast), 0) << "key " << std::hex << w;
    }
#else
    GTEST_SKIP() << "not built for this target";
#endif
}

TEST(DesSchedule, WithoutSsse3TakesThePortablePath) {
    platform::cpu_features_switch_off(static_cast<platform::cpu_feature_set>(platform::cpu_feature::ssse3));
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const des_request req = scheduled(key);
    platform::cpu_features_switch_off(0);
    EXPECT_EQ(req.subkeys[0][0], 0x060B3F01u);
    EXPECT_EQ(req.subkeys[15][1], 0x330B2135u);
}

}  // namespace
}  // namespace brodix1d
