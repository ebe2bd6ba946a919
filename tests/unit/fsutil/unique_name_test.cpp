#include "platform/unique_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "drive_fixture.h"

namespace brodix1d::platform {
namespace {

TEST(UniqueCandidate, EncodesTheLowTwentyBitsInGroupsOfFive) {
    char t[10] = "TMXXXXXXX";
    // 0x12345: groups (low first) 5, 26, 8, 2.
    unique_candidate(t, 0x12345, 0);
    EXPECT_STREQ(t, "TMX05.q82");
    unique_candidate(t, 0x12345, 1);
    EXPECT_STREQ(t, "TMXa5.q82");
    unique_candidate(t, 0x12345, 26);
    EXPECT_STREQ(t, "TMXz5.q82");
    // Bits above the twentieth do not count; 31 is v.
    unique_candidate(t, 0xFFF00000u | 0xFFFFFu, 0);
    EXPECT_STREQ(t, "TMX0v.vvv");
    unique_candidate(t, 0, 0);
    EXPECT_STREQ(t, "TMX00.000");
}

class MakeUniqueName : public testing::drive_fixture {};

TEST_F(MakeUniqueName, TakesTheFirstFreeCandidateInOrder) {
    std::filesystem::current_path(dir_.path());
    char expected[10] = "TMXXXXXXX";
    const char order[] = "0abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < unique_candidates; ++i) {
        char t[10] = "TMXXXXXXX";
        ASSERT_EQ(make_unique_name(t), 0) << i;
        unique_candidate(expected, process_number(), i);
        EXPECT_STREQ(t, expected);
        EXPECT_EQ(t[3], order[i]);
        EXPECT_EQ(t[5], '.');
        // Taken by a file, a folder, or a dangling link in turn.
        if (i % 3 == 1) std::filesystem::create_directory(dir_ / t);
#if !defined(_WIN32)
        else if (i % 3 == 2)
            std::filesystem::create_symlink(dir_ / "nowhere", dir_ / t);
#endif
        else
            dir_.write(t, "");
    }
    char t[10] = "TMXXXXXXX";
    EXPECT_EQ(make_unique_name(t), -1);
    EXPECT_STREQ(t, "TMXXXXXXX");
}

TEST(MakeUniqueNameTemplate, NeedsSixTrailingX) {
    for (const char *bad : {"TMXXXXX", "TMXXXXXXa", "XXXXX", ""}) {
        char t[16];
        std::strcpy(t, bad);
        EXPECT_EQ(make_unique_name(t), -1) << bad;
        EXPECT_STREQ(t, bad);
    }
    EXPECT_EQ(make_unique_name(nullptr), -1);
}

}  // namespace
}  // namespace brodix1d::platform
