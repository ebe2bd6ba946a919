// The information block and the five contexts right after loading, read by byte offset.
#include <gtest/gtest.h>

#include "host_module.h"

namespace brodix1d::host_test {
namespace {

using InformationBlock = host_module;

TEST_F(InformationBlock, HoldsItsConstantsAndDesignatesTheFirstContext) {
    const unsigned char *info = open_and_get_info();
    ASSERT_NE(info, nullptr);
    const std::int32_t words[7] = {1, 5, 1, 3, 1, 4, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read32(info + 4 * i), words[i]) << "word " << i;
    EXPECT_EQ(info[info_ctx_index], 0);
    for (std::size_t i = 29; i < info_ctx_current; ++i) EXPECT_EQ(info[i], 0) << "byte " << i;
    EXPECT_NE(read_pointer(info + info_ctx_current), nullptr);
    EXPECT_EQ(context(info, 0), read_pointer(info + info_ctx_current));
}

TEST_F(InformationBlock, OnlyTheCurrentContextRecordsErrorsAfterLoading) {
    const unsigned char *info = open_and_get_info();
    ASSERT_NE(info, nullptr);
    // Every byte of the five contexts is zero, except the error-recording switch of the current one: empty tags,
    // empty error lists, counts 0, tracing off everywhere.
    const std::vector<unsigned char> all = snapshot(info);
    for (int k = 0; k < ctx_count; ++k) {
        for (std::size_t off = 0; off < ctx_size; ++off) {
            const unsigned char expected = (k == 0 && off == ctx_err_enable) ? 1 : 0;
            EXPECT_EQ(all[k * ctx_size + off], expected) << "context " << k << ", offset " << off;
        }
    }
}

}  // namespace
}  // namespace brodix1d::host_test
