// The whole-file computation of both calculators, over real files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crc/calcrc1.h"
#include "crc/calcrc_hs1.h"
#include "crc/crc_bitwise.h"
#include "crc_test_support.h"
#include "fileio/stdfio1.h"
#include "platform/file_handle.h"
#include "platform/heap.h"
#include "temp_dir.h"

namespace brodix1d {
namespace {

using crc_test::bytes;
using crc_test::check16;
using crc_test::check32;

struct HeapGuard {
    ~HeapGuard() { platform::heap_fail_reset(); }
};

std::string as_text(const bytes &b) { return std::string(b.begin(), b.end()); }

// A calculator of either class, computing over an open file.
template <typename Calc>
struct file_calc {
    Calc calc;
    stdfio1 file;

    explicit file_calc(const std::filesystem::path &p) {
        EXPECT_EQ(file.s_open(p.string().c_str(), "rb"), 0) << p;
        calc.source = crc_source_file;
        calc.src_file = &file;
    }
    std::uint16_t crc16(std::int32_t t, std::uint32_t init) {
        calc.type = t;
        calc.init_value = init;
        file.rewind();
        return calc.crc16();
    }
    std::uint32_t crc32(std::int32_t t, std::uint32_t init) {
        calc.type = t;
        calc.init_value = init;
        file.rewind();
        return calc.crc32();
    }
};

template <typename Calc>
class CalcFile : public ::testing::Test {
protected:
    testing::temp_dir dir_;
};
using Calculators = ::testing::Types<calcrc1, calcrc_hs1>;
TYPED_TEST_SUITE(CalcFile, Calculators);

TYPED_TEST(CalcFile, CheckValuesOfTheDigitsFile) {
    file_calc<TypeParam> fc(this->dir_.write("digits", "123456789"));
    for (std::int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(fc.crc16(t, 0), check16[t]) << "type " << t;
        EXPECT_EQ(fc.crc32(t, 0), check32[t]) << "type " << t;
    }
    EXPECT_EQ(fc.calc.status, 0);
}

// Sizes around the block edges: the result is the reference function over the whole content, every type, any init.
TYPED_TEST(CalcFile, EqualsTheBitwiseFunctionsWhateverTheBlockCount) {
    crc_test::random_source rng(31);
    for (std::uint32_t n : {0u, 1u, 2u, 8191u, 8192u, 8193u, 3u * 8192u + 5u}) {
        const bytes d = rng.data(n);
        file_calc<TypeParam> fc(this->dir_.write(std::string("f").append(std::to_string(n)), as_text(d)));
        for (std::int32_t t = 0; t < 4; ++t) {
            const std::uint32_t init = rng.next();
            const auto init16 = static_cast<std::uint16_t>(init);
            // An empty file gives init itself, without the final complement of the inverted types.
            const std::uint16_t want16 = n == 0 ? init16 : crc16_by_type[t](d.data(), n, init16);
            const std::uint32_t want32 = n == 0 ? init : crc32_by_type[t](d.data(), n, init);
            EXPECT_EQ(fc.crc16(t, init), want16) << "n=" << n << " type " << t;
            EXPECT_EQ(fc.crc32(t, init), want32) << "n=" << n << " type " << t;
        }
        EXPECT_EQ(fc.calc.status, 0) << "n=" << n;
    }
}

TYPED_TEST(CalcFile, CoversTheBytesFromTheCurrentPosition) {
    crc_test::random_source rng(32);
    const bytes d = rng.data(9000);
    file_calc<TypeParam> fc(this->dir_.write("f", as_text(d)));
    ASSERT_EQ(fc.file.seek(100, 0), 0);
    fc.calc.type = 3;
    fc.calc.init_value = 0;
    EXPECT_EQ(fc.calc.crc32(), crc32_lsb_inv(d.data() + 100, 8900, 0));
    // A position past the end leaves nothing to read.
    ASSERT_EQ(fc.file.seek(20000, 0), 0);
    fc.calc.init_value = 0x1234;
    EXPECT_EQ(fc.calc.crc16(), 0x1234);
    EXPECT_EQ(fc.calc.status, 0);
}

// Records the reads that reach the file and the blocks that reach the buffer computation.
struct counting_file : stdfio1 {
    std::vector<std::uint32_t> reads;
    int read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept override {
        reads.push_back(size * number);
        return stdfio1::read(buffer, size, number);
    }
};

struct counting_calc : calcrc_hs1 {
    std::vector<std::int32_t> blocks;
    std::uint16_t buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t k) noexcept override {
        blocks.push_back(buf->length);
        return calcrc_hs1::buf_crc16(buf, init, k);
    }
};

// Every read asks for 8192 bytes, until one delivers nothing; only the bytes delivered reach the buffer
// computation.
TEST(CalcFileBlocks, ReadsIn8192ByteBlocksUntilTheFileDeliversNothing) {
    testing::temp_dir dir;
    const struct {
        std::size_t size;
        std::vector<std::uint32_t> reads;
        std::vector<std::int32_t> blocks;
    } cases[] = {{0, {8192}, {}},
                 {1, {8192, 8192}, {1}},
                 {8192, {8192, 8192}, {8192}},
                 {8193, {8192, 8192, 8192}, {8192, 1}},
                 {3 * 8192 + 5, {8192, 8192, 8192, 8192, 8192}, {8192, 8192, 8192, 5}}};
    for (const auto &c : cases) {
        counting_file file;
        ASSERT_EQ(file.s_open(dir.write("f", std::string(c.size, 'x')).string().c_str(), "rb"), 0);
        counting_calc calc;
        calc.source = crc_source_file;
        calc.src_file = &file;
        calc.type = 1;
        calc.init_value = 0;
        calc.crc16();
        EXPECT_EQ(file.reads, c.reads) << "size " << c.size;
        EXPECT_EQ(calc.blocks, c.blocks) << "size " << c.size;
    }
}

TYPED_TEST(CalcFile, ReadBufferAllocationFailureGivesInitAndStatus) {
    HeapGuard guard;
    file_calc<TypeParam> fc(this->dir_.write("digits", "123456789"));
    // calcrc_hs1 asks for its table first, then the read buffer.
    const std::uint32_t buffer_request = std::is_same_v<TypeParam, calcrc_hs1> ? 2 : 1;
    platform::heap_fail_nth(buffer_request);
    EXPECT_EQ(fc.crc32(1, 0xCAFEF00D), 0xCAFEF00Du);
    EXPECT_EQ(fc.calc.status, crc_alloc_failed);
    platform::heap_fail_nth(buffer_request);
    EXPECT_EQ(fc.crc16(1, 0xCAFEF00D), 0xF00D);
    EXPECT_EQ(fc.calc.status, crc_alloc_failed);
    if constexpr (std::is_same_v<TypeParam, calcrc_hs1>) {
        EXPECT_EQ(fc.calc.table16, nullptr);
        EXPECT_EQ(fc.calc.table32, nullptr);
    }
}

TYPED_TEST(CalcFile, ClosedFileGivesInitAndTheFileStatus) {
    stdfio1 closed;  // never opened: every read fails
    TypeParam calc;
    calc.source = crc_source_file;
    calc.src_file = &closed;
    calc.init_value = 77;
    EXPECT_EQ(calc.crc32(), 77u);
    EXPECT_EQ(calc.status, fio_not_open);
    EXPECT_EQ(closed.errloc, 2 * 10000 + fio_method::read * 100);
}

// A file opened for writing only: its length is known, every read fails.
TYPED_TEST(CalcFile, BlockReadFailureGivesInitAndTheFileStatus) {
    const auto p = this->dir_.write("f", std::string(20000, 'y'));
    stdfio1 file;
    ASSERT_EQ(file.h_open(p.string().c_str(), platform::open_write_only | platform::open_binary, 0), 0);
    TypeParam calc;
    calc.source = crc_source_file;
    calc.src_file = &file;
    calc.type = 3;
    calc.init_value = 0xAB;
    EXPECT_EQ(calc.crc16(), 0xAB);
    EXPECT_EQ(calc.status, fio_read_failed);
    calc.clear_status();
    EXPECT_EQ(calc.crc32(), 0xABu);
    EXPECT_EQ(calc.status, fio_read_failed);
}

// A file that shrinks while it is read: the CRC covers what was read.
struct shrinking_file : stdfio1 {
    std::filesystem::path path;
    std::uintmax_t keep = 0;
    int reads = 0;
    int read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept override {
        const int r = stdfio1::read(buffer, size, number);
        if (++reads == 1) {
            std::error_code ec;
            std::filesystem::resize_file(path, keep, ec);
            EXPECT_FALSE(ec) << ec.message();
        }
        return r;
    }
};

TEST(CalcFileShortRead, AFileThatShrinksGivesTheCrcOfWhatWasRead) {
    testing::temp_dir dir;
    crc_test::random_source rng(33);
    const bytes d = rng.data(20000);
    shrinking_file file;
    file.path = dir.write("f", as_text(d));
    file.keep = 9000;
    ASSERT_EQ(file.s_open(file.path.string().c_str(), "rb"), 0);
    calcrc_hs1 calc;
    calc.source = crc_source_file;
    calc.src_file = &file;
    calc.type = 3;
    calc.init_value = 0;
    EXPECT_EQ(calc.crc32(), crc32_lsb_inv(d.data(), 9000, 0));
    EXPECT_EQ(calc.status, 0);
}

// A file that delivers one byte per read, as a pipe may: the inverted types still complement the first two bytes
// of the file, which arrive in two reads.
struct trickling_file : stdfio1 {
    int read(void *buffer, std::uint32_t, std::uint32_t) noexcept override { return stdfio1::read(buffer, 1, 1); }
};

TYPED_TEST(CalcFile, OneByteAtATimeGivesTheSameCrc) {
    crc_test::random_source rng(34);
    const bytes d = rng.data(40);
    const auto p = this->dir_.write("f", as_text(d));
    for (std::int32_t t = 0; t < 4; ++t) {
        trickling_file file;
        ASSERT_EQ(file.s_open(p.string().c_str(), "rb"), 0);
        TypeParam calc;
        calc.source = crc_source_file;
        calc.src_file = &file;
        calc.type = t;
        calc.init_value = 0x5A5A;
        EXPECT_EQ(calc.crc16(), crc16_by_type[t](d.data(), 40, 0x5A5A)) << "type " << t;
        ASSERT_EQ(file.rewind(), 0);
        EXPECT_EQ(calc.crc32(), crc32_by_type[t](d.data(), 40, 0x5A5A)) << "type " << t;
        EXPECT_EQ(calc.status, 0);
    }
}

#if defined(__linux__)
// A file in /proc reports a length of 0 but has content.
TYPED_TEST(CalcFile, AFileThatReportsNoLengthGivesTheCrcOfItsContent) {
    std::ifstream in("/proc/version", std::ios::binary);
    const bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(d.empty());
    file_calc<TypeParam> fc("/proc/version");
    const auto n = static_cast<std::uint32_t>(d.size());
    for (std::int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(fc.crc16(t, 0), crc16_by_type[t](d.data(), n, 0)) << "type " << t;
        EXPECT_EQ(fc.crc32(t, 0), crc32_by_type[t](d.data(), n, 0)) << "type " << t;
    }
    EXPECT_EQ(fc.calc.status, 0);
}
#endif

}  // namespace
}  // namespace brodix1d
