// The file checksum command as the core library runs it: modes, error points and function tags.
#include "crc/file_crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "crc/crc_bitwise.h"
#include "crc_test_support.h"
#include "fileio/stdfio1.h"
#include "host/diag.h"
#include "platform/heap.h"
#include "temp_dir.h"

namespace brodix1d {
namespace {

using crc_test::bytes;

// Width and type of each mode, and the result over the digits.
struct mode_case {
    std::int8_t mode;
    int width;
    std::int32_t type;
    std::uint32_t check;
};
const mode_case modes[] = {
    {0, 16, 0, 0x31C3}, {1, 32, 0, 0x89A1897F}, {2, 16, 3, 0x906E}, {3, 32, 3, 0xBD06D8DA},
    {4, 16, 2, 0x2189}, {5, 32, 2, 0x2DFD2D88}, {6, 16, 1, 0xD64E}, {7, 32, 1, 0xC30E5676},
};

constexpr std::int32_t untouched = 0x5EED5EED;

class FileCrc : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = host::current_context();
        saved_trace_ = ctx_->trace_enable;
        saved_err_ = ctx_->err_enable;
        // Recording freezes after five errors: every case starts from an empty list.
        ctx_->err_count = 0;
        std::memset(ctx_->err_used, 0, sizeof ctx_->err_used);
        ctx_->err_enable = 1;
        ctx_->trace_enable = 0;
    }
    void TearDown() override {
        platform::heap_fail_reset();
        ctx_->trace_enable = saved_trace_;
        ctx_->err_enable = saved_err_;
        ctx_->err_count = 0;
    }
    void expect_one_error(std::int32_t point) {
        EXPECT_EQ(ctx_->err_count, 1);
        EXPECT_STREQ(ctx_->err_tag[0], "A0004:0125");
        // The record is packed: copy the point out before comparing.
        const std::int32_t recorded = ctx_->err_point[0];
        EXPECT_EQ(recorded, point);
    }
    std::string write(const std::string &name, const std::string &content) {
        return dir_.write(name, content).string();
    }

    diag_context *ctx_ = nullptr;
    std::uint8_t saved_trace_ = 0, saved_err_ = 0;
    testing::temp_dir dir_;
};

TEST_F(FileCrc, EveryModeOverTheDigits) {
    const std::string p = write("digits", "123456789");
    for (const mode_case &m : modes) {
        std::int32_t result = untouched;
        EXPECT_EQ(file_crc(p.c_str(), m.mode, &result), 0) << "mode " << int{m.mode};
        // A CRC-16 arrives with its upper 16 bits 0.
        EXPECT_EQ(static_cast<std::uint32_t>(result), m.check) << "mode " << int{m.mode};
    }
    EXPECT_EQ(ctx_->err_count, 0);
}

TEST_F(FileCrc, ModesOutsideZeroToSevenActAsModeZero) {
    const std::string p = write("digits", "123456789");
    for (int mode : {8, 127, -128, -1}) {
        std::int32_t result = untouched;
        EXPECT_EQ(file_crc(p.c_str(), static_cast<std::int8_t>(mode), &result), 0) << "mode " << mode;
        EXPECT_EQ(result, 0x31C3) << "mode " << mode;
    }
}

TEST_F(FileCrc, EqualsTheBitwiseFunctionForEverySizeAndMode) {
    crc_test::random_source rng(41);
    for (std::uint32_t n : {0u, 1u, 2u, 8191u, 8192u, 8193u, 3u * 8192u + 5u}) {
        const bytes d = rng.data(n);
        const std::string p = write(std::string("f").append(std::to_string(n)), std::string(d.begin(), d.end()));
        for (const mode_case &m : modes) {
            std::int32_t result = untouched;
            ASSERT_EQ(file_crc(p.c_str(), m.mode, &result), 0);
            // An empty file gives 0 (the initial value) in every mode, the inverted ones included.
            std::uint32_t want = 0;
            if (n != 0)
                want = m.width == 16 ? crc16_by_type[m.type](d.data(), n, 0) : crc32_by_type[m.type](d.data(), n, 0);
            EXPECT_EQ(static_cast<std::uint32_t>(result), want) << "n=" << n << " mode " << int{m.mode};
        }
    }
}

TEST_F(FileCrc, MissingFileIsPointOneAndLeavesTheResult) {
    std::int32_t result = untouched;
    EXPECT_EQ(file_crc((dir_ / "missing").string().c_str(), 3, &result), -1);
    EXPECT_EQ(result, untouched);
    expect_one_error(1);
}

TEST_F(FileCrc, NoPathIsPointOne) {
    std::int32_t result = untouched;
    EXPECT_EQ(file_crc(nullptr, 0, &result), -1);
    EXPECT_EQ(result, untouched);
    expect_one_error(1);
}

// Every heap request of the command fails in turn: those of the open are point 1, the rest (table, read buffer)
// point 2.
TEST_F(FileCrc, EachHeapFailureIsReportedAtItsPoint) {
    const std::string p = write("digits", "123456789");
    std::uint64_t before = platform::heap_requests();
    {
        stdfio1 f;
        ASSERT_EQ(f.s_open(p.c_str(), "rb"), 0);
    }
    const std::uint64_t open_requests = platform::heap_requests() - before;
    before = platform::heap_requests();
    std::int32_t result = 0;
    ASSERT_EQ(file_crc(p.c_str(), 1, &result), 0);
    const std::uint64_t all_requests = platform::heap_requests() - before;
    ASSERT_GT(all_requests, open_requests);

    for (std::uint32_t k = 1; k <= all_requests; ++k) {
        SCOPED_TRACE("failing request " + std::to_string(k));
        ctx_->err_count = 0;
        result = untouched;
        platform::heap_fail_nth(k);
        EXPECT_EQ(file_crc(p.c_str(), 1, &result), -1);
        if (k <= open_requests) {
            EXPECT_EQ(result, untouched);
            expect_one_error(1);
        } else {
            expect_one_error(2);
        }
    }
}

TEST_F(FileCrc, ReadFailureIsPointTwo) {
#if defined(_WIN32)
    GTEST_SKIP() << "a folder cannot be opened as a stream here";
#else
    // A folder opens as a stream but every read of it fails.
    std::int32_t result = untouched;
    EXPECT_EQ(file_crc(dir_.path().string().c_str(), 0, &result), -1);
    expect_one_error(2);
#endif
}

TEST_F(FileCrc, FunctionTagAfterAFailedOpenAndAfterASuccess) {
    const std::string p = write("digits", "123456789");
    ctx_->trace_enable = 1;
    std::int32_t result = 0;
    EXPECT_EQ(file_crc((dir_ / "missing").string().c_str(), 0, &result), -1);
    EXPECT_STREQ(ctx_->tag, "A0004:0125");
    for (const mode_case &m : modes) {
        EXPECT_EQ(file_crc(p.c_str(), m.mode, &result), 0);
        EXPECT_STREQ(ctx_->tag, "A0003:0286") << "mode " << int{m.mode};
    }
}

}  // namespace
}  // namespace brodix1d
