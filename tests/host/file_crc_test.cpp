// Command (4, 125) as a host sees it: the record, the stored checksum and the diagnostic context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "brodix1d.h"
#include "module_session.h"
#include "temp_dir.h"

namespace {

using brodix1d::loader::module_session;
using bytes = std::vector<unsigned char>;

// The CRC of each mode, written here from its catalogue description: the plain CRC (generator 0x1021 or
// 0x04C11DB7, most significant bit first or reflected, from 0), and for the inverted modes the plain CRC of
// the data with its first two bytes complemented, complemented.
struct mode_case {
    std::int8_t mode;
    int width;
    bool reflected;
    bool inverted;
    std::uint32_t check;  // over the digits 1 to 9
};
const mode_case modes[] = {
    {0, 16, false, false, 0x31C3},   {1, 32, false, false, 0x89A1897F}, {2, 16, true, true, 0x906E},
    {3, 32, true, true, 0xBD06D8DA}, {4, 16, true, false, 0x2189},      {5, 32, true, false, 0x2DFD2D88},
    {6, 16, false, true, 0xD64E},    {7, 32, false, true, 0xC30E5676},
};

std::uint32_t reflect(std::uint32_t v, int bits) {
    std::uint32_t r = 0;
    for (int i = 0; i < bits; ++i)
        if ((v >> i) & 1u) r |= 1u << (bits - 1 - i);
    return r;
}

std::uint32_t reference(const mode_case &m, bytes d) {
    const std::uint32_t mask = m.width == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const std::uint32_t poly = m.width == 16 ? 0x1021u : 0x04C11DB7u;
    const std::uint32_t top = 1u << (m.width - 1);
    if (m.inverted)
        for (std::size_t i = 0; i < d.size() && i < 2; ++i) d[i] = static_cast<unsigned char>(~d[i]);
    // A byte's eight steps, worked out bit by bit once for each value that the register's top byte can take
    // (the bits below the top byte reach the top only after the eight steps, so they just move up).
    std::uint32_t step[256];
    for (std::uint32_t v = 0; v < 256; ++v) {
        std::uint32_t r = v << (m.width - 8);
        for (int b = 0; b < 8; ++b) r = ((r & top) ? (r << 1) ^ poly : r << 1) & mask;
        step[v] = r;
    }
    std::uint32_t reg = 0;
    for (unsigned char c : d) {
        const std::uint32_t in = m.reflected ? reflect(c, 8) : c;
        reg = ((reg << 8) & mask) ^ step[((reg >> (m.width - 8)) ^ in) & 0xFFu];
    }
    if (m.reflected) reg = reflect(reg, m.width);
    return m.inverted ? reg ^ mask : reg;
}

constexpr std::int32_t untouched = 0x5EED5EED;

class FileCrcCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new module_session;
        ASSERT_TRUE(session_->load(brodix1d::loader::default_module_path())) << session_->error();
        ASSERT_TRUE(session_->handshake());
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(session_, nullptr);
        lib_info *info = session_->info();
        ASSERT_NE(info, nullptr);
        ctx_ = info->ctx_current;
        // Recording freezes after five errors: every case starts from an empty list.
        ctx_->err_count = 0;
        std::memset(ctx_->err_used, 0, sizeof ctx_->err_used);
        ctx_->err_enable = 1;
        ctx_->trace_enable = 0;
    }

    std::int32_t crc(const std::string &path, std::int8_t mode, std::int32_t *result) {
        file_crc_args args{};
        args.path = path.c_str();
        args.mode = mode;
        args.result = result;
        return session_->call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args);
    }
    void expect_one_error(std::int32_t point) {
        EXPECT_EQ(ctx_->err_count, 1);
        EXPECT_EQ(ctx_->err_used[0], 1);
        EXPECT_STREQ(ctx_->err_tag[0], "A0004:0125");
        // The record is packed: copy the point out before comparing.
        const std::int32_t recorded = ctx_->err_point[0];
        EXPECT_EQ(recorded, point);
    }

    static module_session *session_;
    diag_context *ctx_ = nullptr;
    brodix1d::testing::temp_dir dir_;
};

module_session *FileCrcCommand::session_ = nullptr;

TEST_F(FileCrcCommand, ReferenceAgreesWithTheCheckValues) {
    const bytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    for (const mode_case &m : modes) EXPECT_EQ(reference(m, digits), m.check) << "mode " << int{m.mode};
}

TEST_F(FileCrcCommand, EveryModeOverTheDigits) {
    const std::string p = dir_.write("digits", "123456789").string();
    for (const mode_case &m : modes) {
        std::int32_t result = untouched;
        EXPECT_EQ(crc(p, m.mode, &result), 0) << "mode " << int{m.mode};
        // A CRC-16 arrives with its upper 16 bits 0.
        EXPECT_EQ(static_cast<std::uint32_t>(result), m.check) << "mode " << int{m.mode};
    }
    EXPECT_EQ(ctx_->err_count, 0);
}

TEST_F(FileCrcCommand, ModeBytesOutsideZeroToSevenActAsModeZero) {
    const std::string p = dir_.write("digits", "123456789").string();
    for (int mode : {8, 127, -128, -1}) {
        std::int32_t result = untouched;
        EXPECT_EQ(crc(p, static_cast<std::int8_t>(mode), &result), 0) << "mode " << mode;
        EXPECT_EQ(result, 0x31C3) << "mode " << mode;
    }
}

// Sizes around the block edges, and long files at odd lengths, which go through the folding engines of the
// processor (or the table path where it has none, or where BRODIX1D_CRC_ENGINE asks for it).
TEST_F(FileCrcCommand, WholeFilesAroundTheBlockSizeInEveryMode) {
    std::mt19937 rng(51);
    for (std::size_t n : {0u, 1u, 2u, 8191u, 8192u, 8193u, 3u * 8192u + 5u, 65536u + 255u, 300001u}) {
        bytes d(n);
        for (auto &c : d) c = static_cast<unsigned char>(rng());
        const std::string p =
            dir_.write(std::string("f").append(std::to_string(n)), std::string(d.begin(), d.end())).string();
        for (const mode_case &m : modes) {
            std::int32_t result = untouched;
            ASSERT_EQ(crc(p, m.mode, &result), 0);
            // An empty file stores 0 in every mode, the inverted ones included.
            const std::uint32_t want = n == 0 ? 0 : reference(m, d);
            EXPECT_EQ(static_cast<std::uint32_t>(result), want) << "n=" << n << " mode " << int{m.mode};
        }
    }
}

// A file long enough to be read in two halves at once (where the machine has two processors), at a length
// that splits nowhere near a block edge; one mode of each width and bit order.
TEST_F(FileCrcCommand, ALongFileReadInTwoHalves) {
    std::mt19937 rng(52);
    bytes d((std::size_t{16} << 20) + 12345u);
    for (auto &c : d) c = static_cast<unsigned char>(rng());
    const std::string p = dir_.write("long", std::string(d.begin(), d.end())).string();
    for (const mode_case &m : modes) {
        if (m.mode != 0 && m.mode != 3) continue;
        std::int32_t result = untouched;
        ASSERT_EQ(crc(p, m.mode, &result), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}

#if defined(_WIN32)
// A call that starts on a thread the system started: on 32-bit Windows its stack is aligned to 4 bytes only, as
// a host's own code may leave it, and the module's vector code must not depend on more.  The thread does nothing
// but the call, so any fault is the module's.
struct raw_call {
    lib_function fn;
    lib_request req;
    std::int32_t rc;
};

DWORD WINAPI call_lib_on_thread(LPVOID p) {
    auto *c = static_cast<raw_call *>(p);
    c->rc = c->fn(&c->req);
    return 0;
}

TEST_F(FileCrcCommand, CalledFromAThreadTheSystemStarted) {
    std::mt19937 rng(53);
    bytes d(300001);
    for (auto &c : d) c = static_cast<unsigned char>(rng());
    const std::string p = dir_.write("thread", std::string(d.begin(), d.end())).string();
    for (const mode_case &m : modes) {
        std::int32_t result = untouched;
        file_crc_args args{};
        args.path = p.c_str();
        args.mode = m.mode;
        args.result = &result;
        raw_call c{session_->function(), lib_request{BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args},
                   untouched};
        const HANDLE t = CreateThread(nullptr, 0, call_lib_on_thread, &c, 0, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        DWORD code = 1;
        ASSERT_NE(GetExitCodeThread(t, &code), 0);
        CloseHandle(t);
        ASSERT_EQ(code, 0u);
        EXPECT_EQ(c.rc, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}
#endif

#if defined(__linux__)
// A file in /proc reports a length of 0 but has content.
TEST_F(FileCrcCommand, AFileThatReportsNoLength) {
    std::ifstream in("/proc/version", std::ios::binary);
    const bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(d.empty());
    for (const mode_case &m : modes) {
        std::int32_t result = untouched;
        ASSERT_EQ(crc("/proc/version", m.mode, &result), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}
#endif

#if !defined(_WIN32)
// A FIFO fed by another thread in pieces, the first byte alone.
TEST_F(FileCrcCommand, AFifo) {
    const std::string p = (dir_ / "fifo").string();
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    std::mt19937 rng(53);
    bytes d(100000);
    for (auto &c : d) c = static_cast<unsigned char>(rng());
    for (const mode_case &m : modes) {
        std::thread feeder([&] {
            const int fd = open(p.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            std::size_t at = 0;
            for (std::size_t piece : {std::size_t{1}, std::size_t{3000}, d.size()}) {
                const std::size_t n = std::min(piece, d.size() - at);
                ASSERT_EQ(::write(fd, d.data() + at, n), static_cast<ssize_t>(n));
                at += n;
            }
            close(fd);
        });
        std::int32_t result = untouched;
        EXPECT_EQ(crc(p, m.mode, &result), 0);
        feeder.join();
        EXPECT_EQ(static_cast<std::uint32_t>(result), reference(m, d)) << "mode " << int{m.mode};
    }
}
#endif

TEST_F(FileCrcCommand, MissingFileIsPointOneAndLeavesTheResult) {
    std::int32_t result = untouched;
    EXPECT_EQ(crc((dir_ / "missing").string(), 1, &result), -1);
    EXPECT_EQ(result, untouched);
    expect_one_error(1);
}

TEST_F(FileCrcCommand, FolderInPlaceOfAFile) {
    std::int32_t result = untouched;
    EXPECT_EQ(crc(dir_.path().string(), 0, &result), -1);
#if defined(_WIN32)
    // The runtime refuses to open a folder as a stream.
    EXPECT_EQ(result, untouched);
    expect_one_error(1);
#else
    // A folder opens as a stream, but reading it fails.
    expect_one_error(2);
#endif
}

TEST_F(FileCrcCommand, FunctionTagWhileTracing) {
    const std::string p = dir_.write("digits", "123456789").string();
    std::int32_t result = 0;
    ctx_->trace_enable = 1;
    EXPECT_EQ(crc((dir_ / "missing").string(), 0, &result), -1);
    EXPECT_STREQ(ctx_->tag, "A0004:0125");
    EXPECT_EQ(crc(p, 7, &result), 0);
    EXPECT_STREQ(ctx_->tag, "A0003:0286");

    // With tracing off the tag stays as it was.
    ctx_->trace_enable = 0;
    std::strcpy(ctx_->tag, "unchanged");
    EXPECT_EQ(crc(p, 0, &result), 0);
    EXPECT_STREQ(ctx_->tag, "unchanged");
}

}  // namespace
