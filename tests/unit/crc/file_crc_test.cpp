// The file checksum command as the core library runs it: modes, error points and function tags.
#include "crc/file_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "crc/crc_bitwise.h"
#include "crc_test_support.h"
#include "diag/diag.h"
#include "fileio/stdfio1.h"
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
        ctx_ = diag::current_context();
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

// The open asks the heap for nothing; every request after it (the read buffer) failing is point 2.
TEST_F(FileCrc, EachHeapFailureIsPointTwo) {
    const std::string p = write("digits", "123456789");
    const std::uint64_t before = platform::heap_requests();
    std::int32_t result = 0;
    ASSERT_EQ(file_crc(p.c_str(), 1, &result), 0);
    const std::uint64_t all_requests = platform::heap_requests() - before;
    ASSERT_GT(all_requests, 0u);
    for (std::uint32_t k = 1; k <= all_requests; ++k) {
        SCOPED_TRACE("failing request " + std::to_string(k));
        ctx_->err_count = 0;
        platform::heap_fail_nth(k);
        EXPECT_EQ(file_crc(p.c_str(), 1, &result), -1);
        expect_one_error(2);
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

// The CRC of what a file delivers, for every mode, against the bit-by-bit functions.
std::uint32_t reference(const mode_case &m, const bytes &d) {
    const auto n = static_cast<std::uint32_t>(d.size());
    if (n == 0) return 0;
    return m.width == 16 ? crc16_by_type[m.type](d.data(), n, 0) : crc32_by_type[m.type](d.data(), n, 0);
}

#if defined(__linux__)
// A file in /proc reports a length of 0 but has content.
TEST_F(FileCrc, AFileThatReportsNoLengthGivesTheCrcOfItsContent) {
    std::ifstream in("/proc/version", std::ios::binary);
    const bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(d.empty());
    for (const mode_case &m : modes) {
        std::int32_t result = untouched;
        ASSERT_EQ(file_crc("/proc/version", m.mode, &result), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}
#endif

#if !defined(_WIN32)
// A FIFO fed by another thread: the first byte alone, then the rest in pieces, so that the first two bytes of
// the inverted modes usually arrive in two reads.
TEST_F(FileCrc, AFifoGivesTheCrcOfWhatItDelivers) {
    const std::string p = (dir_ / "fifo").string();
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    crc_test::random_source rng(42);
    const bytes d = rng.data(300000);
    for (const mode_case &m : modes) {
        std::thread feeder([&] {
            const int fd = open(p.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            std::size_t at = 0;
            for (std::size_t piece : {std::size_t{1}, std::size_t{1}, std::size_t{5000}, d.size()}) {
                const std::size_t n = std::min(piece, d.size() - at);
                ASSERT_EQ(::write(fd, d.data() + at, n), static_cast<ssize_t>(n));
                at += n;
            }
            close(fd);
        });
        std::int32_t result = untouched;
        EXPECT_EQ(file_crc(p.c_str(), m.mode, &result), 0);
        feeder.join();
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}
#endif

// The register after n zero bytes from r, by polynomial arithmetic (r * x^(8n) mod P), for the check of files
// too long to run through the bit-by-bit functions.  Reflected registers are reversed around it.
std::uint32_t reverse_bits(std::uint32_t v, int w) {
    std::uint32_t r = 0;
    for (int i = 0; i < w; ++i)
        if ((v >> i) & 1u) r |= 1u << (w - 1 - i);
    return r;
}

std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b, std::uint32_t poly, int w) {
    const std::uint64_t top = std::uint64_t{1} << w;
    std::uint64_t r = 0;
    for (int i = w - 1; i >= 0; --i) {
        r <<= 1;
        if ((r & top) != 0) r ^= top | poly;
        if ((b >> i) & 1u) r ^= a;
    }
    return static_cast<std::uint32_t>(r);
}

std::uint32_t after_zeros(std::uint32_t r, std::uint64_t n, int w, bool reflected) {
    const std::uint32_t poly = w == 16 ? 0x1021u : 0x04C11DB7u;
    std::uint32_t x_pow = 1, base = 2;  // x^(8n) mod P by squaring
    for (std::uint64_t e = 8 * n; e != 0; e >>= 1) {
        if ((e & 1u) != 0) x_pow = mul_mod(x_pow, base, poly, w);
        base = mul_mod(base, base, poly, w);
    }
    if (reflected) return reverse_bits(mul_mod(reverse_bits(r, w), x_pow, poly, w), w);
    return mul_mod(r, x_pow, poly, w);
}

TEST_F(FileCrc, ZerosAfterTheFirstBytesByPolynomialArithmetic) {
    crc_test::random_source rng(43);
    bytes d = rng.data(3000);
    std::fill(d.begin() + 2, d.end(), 0);
    for (const mode_case &m : modes) {
        const bytes head(d.begin(), d.begin() + 2);
        const bool reflected = m.type >= 2;
        const bool inverted = m.type == 1 || m.type == 3;
        const std::uint32_t ones = m.width == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        // The inverted variants of the two bytes end with the complement; undo it before the zeros.
        const std::uint32_t r = inverted ? reference(m, head) ^ ones : reference(m, head);
        const std::uint32_t got = after_zeros(r, d.size() - 2, m.width, reflected) ^ (inverted ? ones : 0u);
        EXPECT_EQ(got, reference(m, d)) << "mode " << int{m.mode};
    }
}

// A sparse file of 3 GiB: lengths and positions beyond 32 bits signed.  It reads 3 GiB of zeros, so it runs
// one mode (the others share the whole path; ZerosAfterTheFirstBytesByPolynomialArithmetic checks them all).
TEST_F(FileCrc, AFileOfThreeGibibytes) {
    const std::uint64_t size = std::uint64_t{3} << 30;
    const auto path = dir_ / "big";
    {
        std::ofstream out(path, std::ios::binary);
        out.write("\xA5\x5A", 2);
    }
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);
    if (ec) GTEST_SKIP() << "no sparse file of 3 GiB here: " << ec.message();
    for (const mode_case &m : modes) {
        if (m.mode != 3) continue;
        const bytes head = {0xA5, 0x5A};
        const bool inverted = m.type == 1 || m.type == 3;
        const std::uint32_t ones = m.width == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        const std::uint32_t r = inverted ? reference(m, head) ^ ones : reference(m, head);
        const std::uint32_t want = after_zeros(r, size - 2, m.width, m.type >= 2) ^ (inverted ? ones : 0u);
        std::int32_t result = untouched;
        ASSERT_EQ(file_crc(path.string().c_str(), m.mode, &result), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), want) << "mode " << int{m.mode};
    }
}

// A regular file read in two halves at once, split on files of every size from 2 bytes: the first two bytes
// of the inverted modes may fall in either half, the halves are whole read blocks or not.
class FileCrcSplit : public FileCrc {
protected:
    void SetUp() override {
        FileCrc::SetUp();
        file_crc_split_from(2);
    }
    void TearDown() override {
        file_crc_split_from(0);
        FileCrc::TearDown();
    }
};

TEST_F(FileCrcSplit, EqualsTheBitwiseFunctionForEverySizeAndMode) {
    constexpr std::uint32_t block = 256u << 10;
    crc_test::random_source rng(44);
    for (std::uint32_t n : {2u, 3u, 4u, 5000u, 2 * block - 1, 2 * block, 2 * block + 1, 5 * block + 77}) {
        const bytes d = rng.data(n);
        const std::string p = write(std::string("s").append(std::to_string(n)), std::string(d.begin(), d.end()));
        for (const mode_case &m : modes) {
            std::int32_t result = untouched;
            ASSERT_EQ(file_crc(p.c_str(), m.mode, &result), 0);
            EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "n=" << n << " mode " << int{m.mode};
        }
    }
    EXPECT_EQ(ctx_->err_count, 0);
}

// Without the second read buffer the file is read in order, and the result is the same.
TEST_F(FileCrcSplit, NoSecondBufferReadsInOrder) {
    crc_test::random_source rng(45);
    const bytes d = rng.data(100000);
    const std::string p = write("nobuffer", std::string(d.begin(), d.end()));
    for (const mode_case &m : modes) {
        platform::heap_fail_nth(2);  // request 1 is the first buffer
        std::int32_t result = untouched;
        ASSERT_EQ(file_crc(p.c_str(), m.mode, &result), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
    EXPECT_EQ(ctx_->err_count, 0);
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
