#include "containers/text_compare.h"

#include <gtest/gtest.h>

#include "containers/clamp.h"

namespace brodix1d {
namespace {

// Shift-JIS fixtures: full-width A (0x82 0x60), full-width a (0x82 0x81), full-width Z (0x82 0x79), full-width z
// (0x82 0x9A), the character 0x83 0x41, and the half-width katakana byte 0xB1.
constexpr const char fw_A[] = "\x82\x60";
constexpr const char fw_a[] = "\x82\x81";
constexpr const char fw_z[] = "\x82\x9A";
constexpr const char fw_Z[] = "\x82\x79";

int sign(std::int32_t v) { return (v > 0) - (v < 0); }

struct compare_case {
    const char *a;
    const char *b;
    int exact, mb, nocase, mb_nocase;  // expected signs
};

// Each row: the sign that each of the four comparers gives.
const compare_case cases[] = {
    {"", "", 0, 0, 0, 0},
    {"a", "ab", -1, -1, -1, -1},
    {"Z", "a", -1, -1, 1, 1},
    {"_", "a", -1, -1, 1, 1},  // a folds to A (0x41), below the underscore
    {"abc", "ABC", 1, 1, 0, 0},
    {"\xB1", "\x82\xA0", 1, -1, 1, -1},  // a single-byte code is below every double-byte code
    {fw_a, fw_A, 1, 1, 1, 0},            // full-width letters fold only in the double-byte aware entry
    {fw_z, fw_Z, 1, 1, 1, 0},
    {"x\x82\x81y", "x\x82\x60Y", 1, 1, 1, 0},
    {"abc\x82", "abc", 1, 0, 1, 0},  // a lone lead byte at the end is ignored by the character readers
    {"abc\x82", "abc\x83", -1, 0, -1, 0},
    {"\x82\x60", "\x82\x61", -1, -1, 1, -1},  // byte folding also folds a second byte that lies in a..z
    {"\x82\x81", "A", 1, 1, 1, 1},            // full-width a is not folded to ASCII A
    {"\xE0\x40", "\x9F\xFC", 1, 1, 1, 1},
};

TEST(TextCompare, EachComparerOnTheFixtures) {
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "a=" << ::testing::PrintToString(c.a) << " b=" << ::testing::PrintToString(c.b));
        EXPECT_EQ(sign(cmp_exact(c.a, c.b)), c.exact);
        EXPECT_EQ(sign(cmp_mb(c.a, c.b)), c.mb);
        EXPECT_EQ(sign(cmp_nocase(c.a, c.b)), c.nocase);
        EXPECT_EQ(sign(cmp_mb_nocase(c.a, c.b)), c.mb_nocase);
        // Swapping the operands reverses every result.
        EXPECT_EQ(sign(cmp_exact(c.b, c.a)), -c.exact);
        EXPECT_EQ(sign(cmp_mb(c.b, c.a)), -c.mb);
        EXPECT_EQ(sign(cmp_nocase(c.b, c.a)), -c.nocase);
        EXPECT_EQ(sign(cmp_mb_nocase(c.b, c.a)), -c.mb_nocase);
    }
}

TEST(TextCompare, ByteComparersReturnTheUnsignedDifference) {
    EXPECT_EQ(cmp_exact("a", "ab"), -'b');
    EXPECT_EQ(cmp_exact("Z", "a"), 'Z' - 'a');
    EXPECT_EQ(cmp_exact("\xB1", "\x82\xA0"), 0xB1 - 0x82);
    EXPECT_EQ(cmp_exact("\xFF", ""), 0xFF);
    EXPECT_EQ(cmp_nocase("_", "a"), 0x5F - 0x41);
    EXPECT_EQ(cmp_nocase("abc", "ABD"), 'C' - 'D');
    EXPECT_EQ(cmp_mb("\x82\x60", "\x82\x61"), -1);
    EXPECT_EQ(cmp_mb_nocase("b", "A"), 1);
}

TEST(TextCompare, CompareByClampsTheKind) {
    // "abc" against "ABC": entries 0 and 1 see a difference, 2 and 3 do not.
    // A full-width a against A: only entry 3 folds it.
    const struct {
        std::int32_t kind;
        int abc, fw;
    } rows[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1},         {2, 0, 1},
                {3, 0, 0},  {7, 0, 0}, {INT32_MIN, 1, 1}, {INT32_MAX, 0, 0}};
    for (const auto &r : rows) {
        EXPECT_EQ(sign(compare_by("abc", "ABC", r.kind)), r.abc) << r.kind;
        EXPECT_EQ(sign(compare_by(fw_a, fw_A, r.kind)), r.fw) << r.kind;
    }
    EXPECT_EQ(compare_table[1], &cmp_mb);
    EXPECT_EQ(compare_table[2], &cmp_nocase);
}

TEST(Clamp, BoundsInEitherOrder) {
    EXPECT_EQ(clamp(0, -5, 3), 0);
    EXPECT_EQ(clamp(0, 7, 3), 3);
    EXPECT_EQ(clamp(3, 7, 0), 3);
    EXPECT_EQ(clamp(3, -1, 0), 0);
    EXPECT_EQ(clamp(0, 2, 3), 2);
    EXPECT_EQ(clamp(INT32_MIN, 5, INT32_MAX), 5);
}

}  // namespace
}  // namespace brodix1d
