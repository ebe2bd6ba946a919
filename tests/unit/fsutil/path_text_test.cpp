/*
 * Checks the text helpers that cut, append or adjust the end of a path. Their failures differ:
 * copy_strip_last empties the target when the text does not fit, copy_append returns -1 and leaves
 * the target as it was, and trailing_sep returns nothing, so its refusal shows only in the
 * unchanged path and the recorded error. Tests that look at errors or tags call reset_diag first,
 * so that nothing from an earlier call is counted.
 */
#include "fsutil/path_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag_probe.h"

namespace brodix1d {
namespace {

using testing::error_list;

TEST(CopyStripLast, CutsOnlyTheGivenLastCharacter) {
    char dst[260];
    // The result is the length of the source, not of the copy: seven here, although six characters
    // are stored.
    EXPECT_EQ(copy_strip_last("C:\\dir\\", '\\', dst), 7);
    EXPECT_STREQ(dst, "C:\\dir");
    EXPECT_EQ(copy_strip_last("C:\\dir", '\\', dst), 6);
    EXPECT_STREQ(dst, "C:\\dir");
    EXPECT_EQ(copy_strip_last("", '\\', dst), 0);
    EXPECT_STREQ(dst, "");
    // The second byte of a double-byte character is not a backslash.
    EXPECT_EQ(copy_strip_last("\x95\x5C", '\\', dst), 2);
    EXPECT_STREQ(dst, "\x95\x5C");
}

TEST(CopyStripLast, RefusesATextThatDoesNotFit) {
    char dst[8];
    std::memset(dst, 'x', sizeof dst);
    // Eight characters need nine bytes with the NUL. The source length still comes back, so a
    // caller can see the misfit by comparing it with the size.
    EXPECT_EQ(copy_strip_last("12345678", '\\', dst, sizeof dst), 8);
    EXPECT_STREQ(dst, "");
}

TEST(CopyAppend, FlagOneAppendsUnlessTheTextEndsInTheCharacter) {
    char dst[260];
    testing::reset_diag();
    ASSERT_EQ(copy_append("C:\\dir", '\\', "\\", dst, 1), 0);
    EXPECT_STREQ(dst, "C:\\dir\\");
    ASSERT_EQ(copy_append("C:\\dir\\", '\\', "\\", dst, 1), 0);
    EXPECT_STREQ(dst, "C:\\dir\\");
    EXPECT_EQ(testing::last_tag(), "A0003:0039");
}

TEST(CopyAppend, OtherFlagsAppendOnlyWhenTheTextEndsInTheCharacter) {
    char dst[260];
    // Any flag but 1 turns the condition round: "name." gains its suffix and "name" is copied
    // unchanged.
    for (const std::int8_t flag : {std::int8_t{0}, std::int8_t{2}, std::int8_t{-1}}) {
        ASSERT_EQ(copy_append("name.", '.', "txt", dst, flag), 0);
        EXPECT_STREQ(dst, "name.txt");
        ASSERT_EQ(copy_append("name", '.', "txt", dst, flag), 0);
        EXPECT_STREQ(dst, "name");
    }
}

TEST(CopyAppend, ErrorPoints) {
    struct error_case {
        const char *src;
        const char *suffix;
        std::size_t size;
        int point;
    };
    // The rows with two faults fix the order of the checks: null source, null suffix, empty
    // source, then room. "abc" and the backslash need five bytes with the NUL, one more than the
    // four given.
    const error_case cases[] = {
        {nullptr, "\\", 260, 1}, {nullptr, nullptr, 260, 1}, {"x", nullptr, 260, 2}, {"", "\\", 260, 3},
        {"", nullptr, 260, 2},   {"abc", "\\", 4, 4},        {"abcd", "\\", 4, 4},
    };
    for (const error_case &c : cases) {
        // The old content shows that a failed call writes nothing to the target.
        char dst[8] = "keep";
        testing::reset_diag();
        EXPECT_EQ(copy_append(c.src, '/', c.suffix, dst, 1, c.size), -1);
        EXPECT_EQ(testing::recorded_errors(), (error_list{{"A0003:0040", c.point}})) << "point " << c.point;
        EXPECT_EQ(testing::last_tag(), "A0003:0039");
        EXPECT_STREQ(dst, "keep");
    }
    testing::reset_diag();
    // A null target is reported at the same point as one that is too small.
    EXPECT_EQ(copy_append("abc", '/', "\\", nullptr, 1), -1);
    EXPECT_EQ(testing::recorded_errors(), (error_list{{"A0003:0040", 4}}));
}

TEST(TrailingSep, TableOfPathsInBothModes) {
    struct sep_case {
        const char *path;
        std::int8_t mode;
        const char *after;
    };
    // Mode 1 removes the last separator from relative paths only, so "D:foo\" is cut and "D:\foo\"
    // is not. The other modes add a backslash unless the path is empty, already ends in a
    // separator or is a bare drive; "D:\" would mean the root instead of the drive's current
    // directory.
    const sep_case cases[] = {
        {"foo\\", 1, "foo"},
        {"D:foo\\", 1, "D:foo"},
        {"D:\\foo\\", 1, "D:\\foo\\"},
        {"D:\\", 1, "D:\\"},
        {"\\", 1, "\\"},
        {"D:\\foo", 1, "D:\\foo"},
        {"D:\\a\\b.c", 1, "D:\\a\\b.c"},
        {"foo/", 1, "foo"},
        {"D:/foo/", 1, "D:/foo/"},
        {"", 1, ""},
        {"\x95\x5C", 1, "\x95\x5C"},
        {"D:\\foo", 2, "D:\\foo\\"},
        {"D:", 2, "D:"},
        {"D:\\", 2, "D:\\"},
        {"", 2, ""},
        {"foo", 0, "foo\\"},
        {"D:\\foo\\", 2, "D:\\foo\\"},
        {"D:/foo/", 2, "D:/foo/"},
        {"a.b", 2, "a.b\\"},
        {"\x95\x5C", 2, "\x95\x5C\\"},
    };
    for (const sep_case &c : cases) {
        char path[260];
        std::strcpy(path, c.path);
        trailing_sep(path, c.mode);
        EXPECT_STREQ(path, c.after) << "path " << c.path << " mode " << int(c.mode);
    }
}

TEST(TrailingSep, NeverGrowsAPathPastItsBuffer) {
    char path[260];
    // 259 characters and the NUL leave no spare byte, so the path must stay as it is, with
    // copy_append's no-room error recorded.
    std::memset(path, 'a', 259);
    path[259] = '\0';
    testing::reset_diag();
    trailing_sep(path, 2);
    EXPECT_EQ(std::strlen(path), 259u);
    EXPECT_EQ(testing::recorded_errors(), (error_list{{"A0003:0040", 4}}));
    // One character shorter, the backslash takes the last free place and the NUL lands on index
    // 259.
    path[258] = '\0';
    trailing_sep(path, 2);
    EXPECT_EQ(std::strlen(path), 259u);
    EXPECT_EQ(path[258], '\\');
    // A null path only has to come back without a crash.
    trailing_sep(nullptr, 2);
}

}  // namespace
}  // namespace brodix1d
