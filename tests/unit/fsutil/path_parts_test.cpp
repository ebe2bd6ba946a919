/*
 * Checks the two opposite operations on paths: split_path cuts a path into drive, directory, name
 * and extension, and merge_path joins such parts again, adding the punctuation they lack. Both
 * work within fixed buffers and leave empty text when the input does not fit, and both must tell a
 * real backslash from the second byte of a double-byte character.
 */
#include "platform/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace brodix1d::platform {
namespace {

TEST(SplitPath, PartsOfPaths) {
    struct split_case {
        const char *path;
        const char *drive, *dir, *name, *ext;
    };
    // The directory ends with the last separator and the extension starts at the last dot after
    // it, so file.tar.gz gives .gz, while the dot in dir.x\name stays in the directory.
    const split_case cases[] = {
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"C:/dir/file", "C:", "/dir/", "file", ""},
        {"d:foo", "d:", "", "foo", ""},
        {"\\\\server\\share\\dir", "", "\\\\server\\share\\", "dir", ""},
        {"dir.x\\name", "", "dir.x\\", "name", ""},
        {".profile", "", "", "", ".profile"},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
        // 0x95 0x5C is one double-byte character: its second byte separates nothing.
        {"C:\\a\x95\x5C"
         "b.txt",
         "C:", "\\",
         "a\x95\x5C"
         "b",
         ".txt"},
        {"C:\\\x95\x5C\\x", "C:", "\\\x95\x5C\\", "x", ""},
    };
    for (const split_case &c : cases) {
        path_parts p;
        ASSERT_TRUE(split_path(c.path, p)) << c.path;
        EXPECT_STREQ(p.drive, c.drive) << c.path;
        EXPECT_STREQ(p.dir, c.dir) << c.path;
        EXPECT_STREQ(p.name, c.name) << c.path;
        EXPECT_STREQ(p.ext, c.ext) << c.path;
    }
}

TEST(SplitPath, RefusesAPathLongerThanAPathBuffer) {
    path_parts p;
    // 259 characters and the NUL fill 260 bytes exactly. The refused call must also clear the name
    // that this call stored.
    EXPECT_TRUE(split_path(std::string(259, 'a').c_str(), p));
    EXPECT_FALSE(split_path(std::string(260, 'a').c_str(), p));
    EXPECT_STREQ(p.name, "");
    EXPECT_FALSE(split_path(nullptr, p));
}

TEST(MergePath, AddsColonSeparatorAndDot) {
    char out[260];
    ASSERT_TRUE(merge_path(out, sizeof out, "D", "\\dir", "name", "txt"));
    EXPECT_STREQ(out, "D:\\dir\\name.txt");
    // Parts that already carry their colon, separator and dot must not get a second one.
    ASSERT_TRUE(merge_path(out, sizeof out, "D:", "\\dir\\", "name", ".txt"));
    EXPECT_STREQ(out, "D:\\dir\\name.txt");
    // Null and empty parts add nothing, and a forward slash counts as the directory's separator.
    ASSERT_TRUE(merge_path(out, sizeof out, nullptr, "dir/", "n", nullptr));
    EXPECT_STREQ(out, "dir/n");
    ASSERT_TRUE(merge_path(out, sizeof out, "", "", "", ""));
    EXPECT_STREQ(out, "");
    // A directory ending in a double-byte character whose second byte is 0x5C still gets its backslash.
    ASSERT_TRUE(merge_path(out, sizeof out, nullptr, "\x95\x5C", nullptr, nullptr));
    EXPECT_STREQ(out, "\x95\x5C\\");
}

TEST(MergePath, FailsEmptyWhenTheResultDoesNotFit) {
    char out[9];
    EXPECT_TRUE(merge_path(out, sizeof out, "C", "\\ab", "cd", nullptr));  // eight characters and the NUL
    EXPECT_STREQ(out, "C:\\ab\\cd");
    // The extension brings its dot along, so the result would need ten characters and the NUL in
    // nine bytes. The text of the previous call must not survive the failure.
    EXPECT_FALSE(merge_path(out, sizeof out, "C", "\\ab", "cd", "e"));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(merge_path(out, sizeof out, "C", std::string(20, 'd').c_str(), nullptr, nullptr));
    EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace brodix1d::platform
