// Names handed to the module in a code page: each character keeps its own form or the name is refused, in every
// code page the system may run with, UTF-8 (65001) among them, where the best-fit and used-default flags of the
// conversion are refused by the system and every name has its form.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "documented_conversion.h"
#include "files/system_names.h"

namespace brodix {
namespace {

using brodix1d::testing::documented_conversion;

TEST(CodePage, ANameKeepsEachCharacterOrIsRefused) {
    const wide_to_narrow_call saved = wide_to_narrow;
    wide_to_narrow = documented_conversion;
    struct row {
        unsigned code_page;
        std::wstring name;
        const char *narrow;  // null: refused
    };
    const row rows[] = {
        {65001, L"C:\\t\\plain.bin", "C:\\t\\plain.bin"},
        {65001, L"C:\\t\\\u0141\u8868.bin", "C:\\t\\\xc5\x81\xe8\xa1\xa8.bin"},
        {1252, L"C:\\t\\plain.bin", "C:\\t\\plain.bin"},
        {1252, L"C:\\t\\caf\u00e9", "C:\\t\\caf\xe9"},
        {1252, L"C:\\t\\\u0141tmp", nullptr},  // no look-alike L
        {1252, L"C:\\t\\\u8868", nullptr},     // no '?'
        {932, L"C:\\t\\\u8868", "C:\\t\\\x95\x5c"},
        {932, L"C:\\t\\\u0141", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.code_page);
        std::string out;
        const bool kept = in_code_page(r.code_page, r.name, out);
        if (r.narrow == nullptr) {
            EXPECT_FALSE(kept) << out;
        } else {
            EXPECT_TRUE(kept);
            EXPECT_EQ(out, r.narrow);
        }
    }
    wide_to_narrow = saved;
}

}  // namespace
}  // namespace brodix
