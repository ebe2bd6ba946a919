#include "platform/unique_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "drive_fixture.h"

namespace brodix1d::platform {
namespace {

TEST(UniqueCandidate, EncodesTwentyFiveBitsInGroupsOfFiveWithTheDotSixth) {
    const struct {
        std::uint32_t value;
        const char *name;
    } cases[] = {
        {0, "TMX00.000"},
        {unique_name_count - 1, "TMXvv.vvv"},
        // Groups, low first: 5, 26, 8, 2, 0.
        {0x12345, "TMX5q.820"},
        // The fifth group: bits 20 to 24.
        {std::uint32_t{9} << 20, "TMX00.009"},
    };
    for (const auto &c : cases) {
        char t[10] = "TMXXXXXXX";
        unique_candidate(t, c.value);
        EXPECT_STREQ(t, c.name) << c.value;
    }
}

bool is_name_character(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v'); }

class MakeUniqueName : public testing::drive_fixture {};

// Nothing is created between the calls, so a name that depended only on the process (or on the order of tries)
// would come back every time.
TEST_F(MakeUniqueName, NamesInOneFolderAreNotAllOneName) {
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        char t[10] = "TMXXXXXXX";
        ASSERT_EQ(make_unique_name(t, dir_.path().string().c_str()), 0);
        ASSERT_EQ(std::string(t, 3), "TMX");
        ASSERT_EQ(t[5], '.');
        for (int k : {3, 4, 6, 7, 8}) ASSERT_TRUE(is_name_character(t[k])) << t;
        names.insert(t);
    }
    EXPECT_GT(names.size(), 1u);
}

TEST_F(MakeUniqueName, LooksUpNamesInTheFolderWithoutFollowingLinks) {
    const std::string dir = dir_.path().string();
    dir_.write("TMXfile.0", "");
    std::filesystem::create_directory(dir_ / "TMXdir.00");
#if !defined(_WIN32)
    std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "TMXlink.0");
#endif
    const struct {
        const char *name;
        name_state state;
    } cases[] = {
        {"TMXfile.0", name_state::taken},
        {"TMXdir.00", name_state::taken},
#if !defined(_WIN32)
        {"TMXlink.0", name_state::taken},  // a dangling link: a file of its name could not be created
#endif
        {"TMXnone.0", name_state::free},
    };
    for (const auto &c : cases) EXPECT_EQ(look_up_name(c.name, dir.c_str()), c.state) << c.name;
    // The working directory is the default.
    std::filesystem::current_path(dir_.path());
    EXPECT_EQ(look_up_name("TMXfile.0"), name_state::taken);
    EXPECT_EQ(look_up_name("TMXnone.0"), name_state::free);
    // A folder that cannot be looked into is not a folder full of names.
    EXPECT_EQ(look_up_name("TMXnone.0", (dir_ / "missing").string().c_str()), name_state::unknown);
}

// The value of a name: its five characters as groups of five bits, low first, around the dot.
std::uint32_t value_of(const char *name) {
    std::uint32_t v = 0;
    int shift = 0;
    for (int k : {3, 4, 6, 7, 8}) {
        const char c = name[k];
        v |= static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10) << shift;
        shift += 5;
    }
    return v;
}

// A stand-in for a folder that holds every name; it notes every name asked for.
struct full_folder {
    std::vector<std::uint32_t> asked = std::vector<std::uint32_t>(unique_name_count / 32);
    std::uint32_t asks = 0;
    std::uint32_t repeats = 0;

    static name_state lookup(const char *name, const char *, void *context) noexcept {
        auto &f = *static_cast<full_folder *>(context);
        const std::uint32_t v = value_of(name);
        const std::uint32_t bit = std::uint32_t{1} << (v % 32);
        ++f.asks;
        if ((f.asked[v / 32] & bit) != 0) ++f.repeats;
        f.asked[v / 32] |= bit;
        return name_state::taken;
    }
};

// Every name taken: each one is asked for exactly once, then -1 with the template as it was.
TEST(MakeUniqueNameWalk, OnlyAFolderThatHoldsEveryNameRunsOut) {
    full_folder f;
    char t[10] = "TMXXXXXXX";
    EXPECT_EQ(make_unique_name(t, nullptr, full_folder::lookup, &f), -1);
    EXPECT_STREQ(t, "TMXXXXXXX");
    EXPECT_EQ(f.asks, unique_name_count);
    EXPECT_EQ(f.repeats, 0u);
}

// A folder where the first thousand names asked for are taken: the next one asked for is the name.
TEST(MakeUniqueNameWalk, TheFirstFreeNameMetIsTaken) {
    struct crowded {
        int asks = 0;
        std::string last;
    } c;
    const auto lookup = [](const char *name, const char *, void *context) noexcept {
        auto &f = *static_cast<crowded *>(context);
        f.last = name;
        return ++f.asks > 1000 ? name_state::free : name_state::taken;
    };
    char t[10] = "TMXXXXXXX";
    ASSERT_EQ(make_unique_name(t, nullptr, lookup, &c), 0);
    EXPECT_EQ(c.asks, 1001);
    EXPECT_EQ(t, c.last);
}

TEST(MakeUniqueNameWalk, AFolderThatCannotBeLookedIntoStopsAtOnce) {
    int asks = 0;
    const auto unknown = [](const char *, const char *, void *context) noexcept {
        ++*static_cast<int *>(context);
        return name_state::unknown;
    };
    char t[10] = "TMXXXXXXX";
    EXPECT_EQ(make_unique_name(t, nullptr, unknown, &asks), -1);
    EXPECT_STREQ(t, "TMXXXXXXX");
    EXPECT_EQ(asks, 1);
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
