#include "containers/text_search.h"

#include <gtest/gtest.h>

namespace brodix1d {
namespace {

// The offset of the match in h, or -1 when there is none.
std::ptrdiff_t offset(const char *h, const char *match) { return match == nullptr ? -1 : match - h; }

struct search_case {
    const char *h;
    const char *p;
    std::ptrdiff_t exact, mb, nocase, mb_nocase;  // expected offsets, -1 for none
};

// Shift-JIS fixtures: 0x83 0x41 is one double-byte character whose second byte is the ASCII A; 0x82 0x60 / 0x82
// 0x81 are full-width A / a; 0x82 0x79 / 0x82 0x9A full-width Z / z.
const search_case cases[] = {
    {"", "", 0, 0, 0, 0},
    {"abc", "", 0, 0, 0, 0},
    {"", "a", -1, -1, -1, -1},
    {"Hello", "ll", 2, 2, 2, 2},
    {"Hello", "LL", -1, -1, 2, 2},
    {"Hello", "Hello!", -1, -1, -1, -1},
    {"abab", "ab", 0, 0, 0, 0},
    {"aab", "ab", 1, 1, 1, 1},
    {"\x83\x41", "A", 1, -1, 1, -1},
    {"\x83\x41", "a", -1, -1, 1, -1},
    {"\x83\x41\x41", "a", -1, -1, 1, 2},
    {"\x83\x41\x41", "A", 1, 2, 1, 2},
    {"x\x82\x81y\x82\x60", "\x82\x60", 4, 4, 4, 1},  // full-width a matches full-width A only when folded
    {"x\x82\x9A", "\x82\x79", -1, -1, -1, 1},
    {"\x82\x82\x60", "\x82\x60", 1, -1, 1, -1},  // the pattern straddles a character boundary
    {"ab\x82", "\x82", 2, 2, 2, 0},  // a lone lead byte at the end: a character search sees an empty pattern
    {"ab\x82", "b\x82", 1, 1, 1, 1},
    {"ab\x82", "B", -1, -1, 1, 1},
};

TEST(TextSearch, EachSearcherOnTheFixtures) {
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "h=" << ::testing::PrintToString(c.h) << " p=" << ::testing::PrintToString(c.p));
        EXPECT_EQ(offset(c.h, find_exact(c.h, c.p)), c.exact);
        EXPECT_EQ(offset(c.h, find_mb(c.h, c.p)), c.mb);
        EXPECT_EQ(offset(c.h, find_nocase(c.h, c.p)), c.nocase);
        EXPECT_EQ(offset(c.h, find_mb_nocase(c.h, c.p)), c.mb_nocase);
    }
}

TEST(TextSearch, SearchByClampsTheKind) {
    const char *h = "\x83\x41\x41";
    EXPECT_EQ(offset(h, search_by(h, "a", -5)), -1);  // entry 0
    EXPECT_EQ(offset(h, search_by(h, "A", 1)), 2);
    EXPECT_EQ(offset(h, search_by(h, "a", 2)), 1);
    EXPECT_EQ(offset(h, search_by(h, "a", 7)), 2);  // entry 3
    EXPECT_EQ(search_table[0], &find_exact);
    EXPECT_EQ(search_table[3], &find_mb_nocase);
}

TEST(TextSearch, CharacterCountAndAdvance) {
    const char *t =
        "a\x82\x60"
        "b\x83";  // a, full-width A, b, then a lone lead byte
    EXPECT_EQ(mb_count(t), 3u);
    EXPECT_EQ(mb_count(""), 0u);
    EXPECT_EQ(mb_count("\x82"), 0u);
    EXPECT_EQ(mb_advance(t, 0), t);
    EXPECT_EQ(mb_advance(t, 1), t + 1);
    EXPECT_EQ(mb_advance(t, 2), t + 3);
    EXPECT_EQ(mb_advance(t, 3), t + 4);
    EXPECT_EQ(mb_advance(t, 9), t + 4);  // stops at the lone lead byte
    const char *ab = "ab";
    EXPECT_EQ(mb_advance(ab, 5), ab + 2);
    EXPECT_EQ(mb_advance(nullptr, 1), nullptr);
}

TEST(TextSearch, BoundedFoldedComparisons) {
    EXPECT_EQ(ncmp_nocase("abcX", "ABCY", 3), 0);
    EXPECT_EQ(ncmp_nocase("abcX", "ABCY", 4), 'X' - 'Y');
    EXPECT_EQ(ncmp_nocase("ab", "AB", 10), 0);  // both end within the count
    EXPECT_GT(ncmp_nocase("abc", "AB", 10), 0);
    EXPECT_EQ(ncmp_nocase("a", "b", 0), 0);

    EXPECT_EQ(mb_ncmp_nocase("\x82\x81x", "\x82\x60y", 1), 0);
    EXPECT_EQ(mb_ncmp_nocase("\x82\x81x", "\x82\x60y", 2), -1);
    EXPECT_EQ(mb_ncmp_nocase("\x82\x81", "\x82\x60", 5), 0);
    EXPECT_EQ(mb_ncmp_nocase("\x82\x81", "\x82\x60\x41", 5), -1);
    EXPECT_EQ(mb_ncmp_nocase("z", "a", 0), 0);
}

}  // namespace
}  // namespace brodix1d
