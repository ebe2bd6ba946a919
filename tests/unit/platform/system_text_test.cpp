// Names in the system's narrow code page: a separator is found as the system reads the text (the second byte of a
// double-byte character is none), and wide text becomes narrow only where each character keeps its own form.
#include "platform/system_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/environment.h"

#if defined(_WIN32)
#include <windows.h>

#include "documented_conversion.h"
#endif

namespace brodix1d::platform {
namespace {

#if defined(_WIN32)

// 0x95 0x5C is one character in code page 932 (U+8868); in 1252 it is two, the second a backslash.
TEST(SystemText, ASeparatorIsFoundAsTheCodePageReadsTheText) {
    struct row {
        unsigned code_page;
        const char *text;
        bool ends_in_separator;
    };
    const row rows[] = {
        {932, "C:\\t\\\x95\x5c", false},   {932, "C:\\t\\\x95\x5c\\", true},
        {932, "C:\\t\\\x95\x5c/", true},   {932, "C:\\\x95\x5c\x95\x5c", false},
        {932, "C:\\t\\\x95", false},       {1252, "C:\\t\\\x95\x5c", true},
        {936, "C:\\t\\\x81\x5c", false},   {65001, "C:\\t\\\xc3\xa9\\", true},
        {65001, "C:\\t\\\xc3\xa9", false}, {932, "", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.code_page) + " " + r.text);
        EXPECT_EQ(ends_in_separator_in(r.code_page, r.text), r.ends_in_separator);
    }
}

using brodix1d::testing::documented_conversion;

// Each code page keeps the characters it has and refuses the others, never giving a look-alike (L for L with
// stroke) or its default character; UTF-8, which refuses the best-fit and used-default flags, keeps everything.
TEST(SystemText, WideTextIsNarrowOnlyWhereEveryCharacterKeepsItsForm) {
    const wide_to_narrow_call saved = wide_to_narrow;
    wide_to_narrow = documented_conversion;
    struct row {
        unsigned code_page;
        const wchar_t *text;
        const char *narrow;  // null: refused
    };
    const row rows[] = {
        {1252, L"C:\\t\\caf\u00e9", "C:\\t\\caf\xe9"},
        {1252, L"C:\\t\\\u0141tmp", nullptr},
        {1252, L"C:\\t\\\u8868", nullptr},
        {932, L"C:\\t\\\u8868", "C:\\t\\\x95\x5c"},
        {932, L"C:\\t\\\u0141", nullptr},
        {65001, L"C:\\t\\plain", "C:\\t\\plain"},
        {65001, L"C:\\t\\\u0141\u8868", "C:\\t\\\xc5\x81\xe8\xa1\xa8"},
        {65001, L"C:\\t\\\xd800x", nullptr},  // a lone surrogate is no text
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.code_page);
        char out[64];
        const int n = narrow_exact(r.code_page, r.text, std::wcslen(r.text), out, sizeof out);
        if (r.narrow == nullptr) {
            EXPECT_EQ(n, -1);
        } else {
            ASSERT_EQ(n, static_cast<int>(std::strlen(r.narrow)));
            EXPECT_STREQ(out, r.narrow);
        }
    }
    char small[4];
    EXPECT_EQ(narrow_exact(1252, L"abcd", 4, small, sizeof small), -2);
    wide_to_narrow = saved;
}

// The environment's value is read in wide characters: one outside the system code page cannot be handed out
// (a result as large as the buffer, as for a value too long), never a look-alike that names another folder.
TEST(SystemText, AnEnvironmentValueOutsideTheCodePageIsNotHandedOut) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, not " << GetACP();
    ASSERT_TRUE(SetEnvironmentVariableW(L"BRODIX1D_TEST_DIR", L"C:\\t\\\u0141tmp"));
    char out[260] = {};
    const std::int32_t n = environment_value("BRODIX1D_TEST_DIR", out, sizeof out);
    EXPECT_GE(n, static_cast<std::int32_t>(sizeof out));
    EXPECT_STRNE(out, "C:\\t\\Ltmp");
    ASSERT_TRUE(SetEnvironmentVariableW(L"BRODIX1D_TEST_DIR", L"C:\\t\\caf\u00e9"));
    EXPECT_EQ(environment_value("BRODIX1D_TEST_DIR", out, sizeof out), 9);
    EXPECT_STREQ(out, "C:\\t\\caf\xe9");
    SetEnvironmentVariableW(L"BRODIX1D_TEST_DIR", nullptr);
    EXPECT_EQ(environment_value("BRODIX1D_TEST_DIR", out, sizeof out), -1);
}

#endif

}  // namespace
}  // namespace brodix1d::platform
