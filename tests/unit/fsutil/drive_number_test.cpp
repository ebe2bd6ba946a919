/*
 * Checks how a drive text or a single byte becomes a drive number, with A as 1 and Z as 26, and
 * which negative result each kind of bad input gets. Texts go into a fresh std::string before each
 * call because the functions take a writable pointer and drive_of_spec raises the letter to upper
 * case in place. The tag test has to reset the diagnostic state first, since that state outlives a
 * call.
 */
#include "fsutil/drive_number.h"

#include <gtest/gtest.h>

#include <string>

#include "diag_probe.h"
#include "fsutil/is_odd.h"

namespace brodix1d {
namespace {

struct spec_case {
    std::string text;
    int expected;
    std::string after;  // the text after the call
};

TEST(DriveOfSpec, TableOfTexts) {
    // A single-byte non-letter before the colon gives -2, and a wrong length gives -1. 0x81, 0xE0
    // and 0xFC start a double-byte character, so the colon belongs to it and the result is -1;
    // 0xC1 stands alone and gives -2.
    const spec_case cases[] = {
        {"d:", 4, "D:"},        {"A:", 1, "A:"},        {"z:", 26, "Z:"},       {"[:", -2, "[:"},
        {"@:", -2, "@:"},       {"1:", -2, "1:"},       {"D", -1, "D"},         {"D:\\", -1, "D:\\"},
        {"", -1, ""},           {"dd", -1, "dd"},       {"\x81:", -1, "\x81:"}, {"\xE0:", -1, "\xE0:"},
        {"\xFC:", -1, "\xFC:"}, {"\xC1:", -2, "\xC1:"},
    };
    for (const spec_case &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(drive_of_spec(text.data()), c.expected) << "text " << c.text;
        EXPECT_EQ(text, c.after) << "text " << c.text;
    }
    EXPECT_EQ(drive_of_spec(nullptr), -1);
}

TEST(DriveOfLetter, TableOfBytes) {
    // 0x40, 0x5B, 0x60 and 0x7B are the direct neighbours of A-Z and a-z. Here every non-letter
    // gives -1; -2 belongs to the two-character form.
    const std::pair<unsigned char, int> cases[] = {{'a', 1},   {'A', 1},   {'z', 26},  {'Z', 26},
                                                   {'d', 4},   {0x40, -1}, {0x5B, -1}, {0x31, -1},
                                                   {0xC1, -1}, {0x60, -1}, {0x7B, -1}, {0, -1}};
    for (const auto &[byte, expected] : cases)
        EXPECT_EQ(drive_of_letter(static_cast<char>(byte)), expected) << "byte " << int(byte);
}

TEST(DriveNumber, ByLength) {
    const std::pair<std::string, int> cases[] = {{"", -1},   {"e", 5},     {"9", -1},  {"e:", 5},
                                                 {"[:", -2}, {"e:\\", -1}, {"abc", -1}};
    for (const auto &[text, expected] : cases) {
        std::string t = text;
        EXPECT_EQ(drive_number(t.data()), expected) << "text " << text;
    }
    EXPECT_EQ(drive_number(nullptr), -1);
}

TEST(DriveNumber, SetsTheTagsOfTheFunctionsItCalls) {
    testing::reset_diag();
    std::string t = "c:";
    drive_number(t.data());
    // The tag left behind differs by path: a text with a colon ends on one function's tag, a null
    // text on another's, and neither records an error.
    EXPECT_EQ(testing::last_tag(), "A0001:0010");
    drive_number(nullptr);
    EXPECT_EQ(testing::last_tag(), "A0001:0021");
    EXPECT_TRUE(testing::recorded_errors().empty());
}

TEST(IsOdd, SignsAndExtremes) {
    // A negative odd number must give 1, where a plain n % 2 would give -1 for -3.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-3, 1}, {0, 0},         {1, 1},         {2, 0},
                                                           {-4, 0}, {INT32_MIN, 0}, {INT32_MAX, 1}, {INT32_MIN + 1, 1}};
    for (const auto &[n, expected] : cases) EXPECT_EQ(is_odd(n), expected) << n;
}

}  // namespace
}  // namespace brodix1d
