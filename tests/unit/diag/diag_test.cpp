/*
 * Checks the text of function tags and what setting a tag or recording an error writes into the
 * diagnostic contexts. The formatter is tested alone on a local buffer; the other tests run on the
 * process-wide context array, which the fixture saves, zeroes and puts back around each of them.
 * Zeroing leaves tracing and recording off, so a test must set the flag it needs before it calls.
 * Several tests compare raw snapshots of the whole array, so a stray write into another field or
 * context shows up too.
 */
#include "diag/diag.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace brodix1d::diag {
namespace {

// Gives each test five empty contexts with the first one current, and puts back what was there afterwards.
class Contexts : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved.data(), contexts(), sizeof saved);
        saved_current = module_info().ctx_current;
        std::memset(static_cast<void *>(contexts()), 0, sizeof saved);
        module_info().ctx_current = &contexts()[0];
    }
    void TearDown() override {
        std::memcpy(static_cast<void *>(contexts()), saved.data(), sizeof saved);
        module_info().ctx_current = saved_current;
    }

    static diag_context &ctx(int k) { return contexts()[k]; }

    // Copies all the contexts as raw bytes, context 0 first, so an offset inside diag_context is
    // also the index of that field of context 0.
    static std::vector<unsigned char> bytes() {
        const auto *p = reinterpret_cast<const unsigned char *>(contexts());
        return std::vector<unsigned char>(p, p + sizeof(diag_context) * context_count);
    }

    std::array<unsigned char, sizeof(diag_context) * context_count> saved{};
    diag_context *saved_current = nullptr;
};

struct tag_case {
    const char *prefix;
    std::int32_t group;
    std::int32_t number;
    const char *text;
};

TEST(FuncTag, FormatsGroupAndNumberWithFourDigitsAndNeverOverrunsTheField) {
    // Four digits is a minimum width that counts the sign: -1 gives -001, while 12345 keeps its
    // five digits. Text is cut after 20 characters: with INT32_MIN twice, the prefix, 11
    // characters and the colon take 13, leaving 7 for -214748.
    const tag_case cases[] = {
        {"A", 4, 125, "A0004:0125"},
        {"A", 3, 286, "A0003:0286"},
        {"A", 0, 0, "A0000:0000"},
        {"A", 12345, 7, "A12345:0007"},
        {"A", -1, 2, "A-001:0002"},
        {"", 1, 10, "0001:0010"},
        {"A", INT32_MIN, INT32_MIN, "A-2147483648:-214748"},
        {"PREFIX-LONGER-THAN-THE-FIELD", 1, 1, "PREFIX-LONGER-THAN-T"},
    };
    for (const tag_case &c : cases) {
        std::array<char, 40> out;
        // None of the expected texts contains 0x7F, so a formatted character written past the tag
        // field is noticed.
        out.fill('\x7F');
        format_func_tag(out.data(), c.prefix, c.group, c.number);
        EXPECT_STREQ(out.data(), c.text);
        for (std::size_t i = sizeof(diag_context::tag); i < out.size(); ++i)
            ASSERT_EQ(out[i], '\x7F') << c.text << ": byte " << i << " written";
    }
}

using SetFuncTag = Contexts;

TEST_F(SetFuncTag, WritesTheTagOnlyWhileTracingIsOne) {
    std::strcpy(ctx(0).tag, "old");
    // The value 2 would pass a test for nonzero and 0xFF a test of the lowest bit; only exactly 1
    // may switch tracing on.
    for (std::uint8_t off : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{0xFF}}) {
        ctx(0).trace_enable = off;
        set_func_tag("A", 4, 125);
        EXPECT_STREQ(ctx(0).tag, "old") << "trace_enable " << int{off};
    }
    ctx(0).trace_enable = 1;
    set_func_tag("A", 4, 125);
    EXPECT_STREQ(ctx(0).tag, "A0004:0125");
    set_func_tag("A", 2, 168);
    EXPECT_STREQ(ctx(0).tag, "A0002:0168");
    EXPECT_EQ(ctx(0).err_count, 0);
}

using RecordError = Contexts;

TEST_F(RecordError, RecordsOnlyWhileRecordingIsOne) {
    for (std::uint8_t off : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{0xFF}}) {
        ctx(0).err_enable = off;
        // Taken after the flag is set, so any difference comes from the call alone.
        const auto before = bytes();
        record_error("A", 4, 125, 1);
        EXPECT_EQ(bytes(), before) << "err_enable " << int{off};
    }
    ctx(0).err_enable = 1;
    record_error("A", 3, 40, 2);
    EXPECT_EQ(ctx(0).err_count, 1);
    EXPECT_STREQ(ctx(0).err_tag[0], "A0003:0040");
    EXPECT_EQ(std::int32_t{ctx(0).err_point[0]}, 2);
    EXPECT_EQ(ctx(0).err_used[0], 1);
    EXPECT_EQ(ctx(0).err_used[1], 0);
    EXPECT_STREQ(ctx(0).tag, "") << "recording does not touch the tag";
}

TEST_F(RecordError, KeepsTheFirstFiveAndSwitchesItselfOff) {
    ctx(0).err_enable = 1;
    // The calls carry numbers 127 to 132 with points 1 to 6, so slot i must hold number 127 + i
    // and point i + 1.
    for (int i = 0; i < 6; ++i) record_error("A", 4, 127 + i, i + 1);
    EXPECT_EQ(ctx(0).err_count, 5);
    EXPECT_EQ(ctx(0).err_enable, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ctx(0).err_tag[i], "A0004:0" + std::to_string(127 + i)) << i;
        EXPECT_EQ(std::int32_t{ctx(0).err_point[i]}, i + 1);
        EXPECT_EQ(ctx(0).err_used[i], 1);
    }
    // The fifth switched recording off: the sixth (A0004:0132) left nothing anywhere.
    for (int k = 0; k < context_count; ++k)
        for (const char *t : {ctx(k).tag, ctx(k).err_tag[0], ctx(k).err_tag[4]})
            EXPECT_EQ(std::string(t).find("0132"), std::string::npos);
}

// The host may leave any count behind when it switches recording back on; only the five slots are ever written.
TEST_F(RecordError, ACountOutsideTheSlotsWritesNothing) {
    // The count is a signed byte: 5 and above lie past the last slot, and negative values would
    // index before the first.
    for (int count : {5, 6, 127, -1, -2, -128}) {
        ctx(0).err_count = static_cast<std::int8_t>(count);
        ctx(0).err_enable = 1;
        auto before = bytes();
        record_error("A", 4, 125, 1);
        auto after = bytes();
        const std::size_t enable = offsetof(diag_context, err_enable);
        if (count >= 5) {
            EXPECT_EQ(after[enable], 0) << "a full list switches recording off, count " << count;
        }
        // The flag may change when the list is full, so it is blanked in both snapshots;
        // everything else, the count included, must stay equal.
        before[enable] = after[enable] = 0;
        EXPECT_EQ(after, before) << "count " << count;
    }
}

TEST_F(RecordError, FollowsCtxCurrentAtEveryCall) {
    for (int k = 0; k < context_count; ++k) {
        ctx(k).err_enable = 1;
        ctx(k).trace_enable = 1;
    }
    module_info().ctx_current = &ctx(3);
    set_func_tag("A", 4, 125);
    record_error("A", 4, 125, 2);
    EXPECT_STREQ(ctx(3).tag, "A0004:0125");
    EXPECT_EQ(ctx(3).err_count, 1);
    EXPECT_EQ(std::int32_t{ctx(3).err_point[0]}, 2);
    for (int k : {0, 1, 2, 4}) {
        EXPECT_STREQ(ctx(k).tag, "") << k;
        EXPECT_EQ(ctx(k).err_count, 0) << k;
    }
    // Moving back to context 0 must start at its own empty list and leave the count of context 3
    // at 1.
    module_info().ctx_current = &ctx(0);
    record_error("A", 3, 47, 1);
    EXPECT_EQ(ctx(0).err_count, 1);
    EXPECT_EQ(ctx(3).err_count, 1);
}

}  // namespace
}  // namespace brodix1d::diag
