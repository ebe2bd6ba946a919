/*
 * Checks that a function tag joins the group and number, each zero-padded to four digits, with a
 * colon.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/diag.h"

namespace brodix1d::host {
namespace {

TEST(FuncTag, FormatsGroupAndNumberWithFourDigits) {
    char tag[21];
    format_func_tag(tag, "A", 4, 125);
    EXPECT_STREQ(tag, "A0004:0125");
    format_func_tag(tag, "A", 3, 286);
    EXPECT_STREQ(tag, "A0003:0286");
}

}  // namespace
}  // namespace brodix1d::host
