// Failures made real: a directory or an append-only file read, /dev/full or a read-only file written, a FIFO and a
// descriptor closed under the object for positions, lengths and closes, and the heap's failure injection for every
// out-of-memory path.  Where a platform cannot make a fault, the test says so and skips there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "containers/string1.h"
#include "fio_support.h"

namespace brodix1d::testing {
namespace {

class Stdfio1Fault : public fio_modes {};

// The real faults.  Each one is a file that opens and then fails when it is used in a certain way.
enum class fault { directory, append_only, dev_full, read_only, fifo, closed_descriptor };

struct fault_case {
    fio_mode mode;
    fault kind;
};

const char *fault_label(fault k) {
    switch (k) {
        case fault::directory:
            return "directory";
        case fault::append_only:
            return "append_only";
        case fault::dev_full:
            return "dev_full";
        case fault::read_only:
            return "read_only";
        case fault::fifo:
            return "fifo";
        case fault::closed_descriptor:
            return "closed_descriptor";
    }
    return "?";
}

std::string fault_name(const ::testing::TestParamInfo<fault_case> &info) {
    return std::string(info.param.mode.label) + "_" + fault_label(info.param.kind);
}

class Stdfio1RealFault : public ::testing::TestWithParam<fault_case> {
protected:
    // Opens the fault's file in the case's mode, or skips the test where the platform cannot make the fault.
    void open_fault(stdfio1 &f) {
        const fio_mode m = GetParam().mode;
        switch (GetParam().kind) {
            case fault::directory:
#ifdef _WIN32
                GTEST_SKIP() << "the runtime refuses to open a directory as a file";
#else
                std::filesystem::create_directory(dir / "subdir");
                open_in(f, m, dir / "subdir", "rb");
#endif
                break;
            case fault::append_only:
#ifdef _WIN32
                if (!m.handle) GTEST_SKIP() << "the runtime reports a read of a write-only stream as a short read";
#endif
                open_in(f, m, dir.write("appended", "line one\nline two\n"), "ab");
                ASSERT_EQ(f.seek(0, 0), 0);  // data lies ahead, so a read cannot just meet the end
                break;
            case fault::dev_full:
#ifdef _WIN32
                GTEST_SKIP() << "there is no device that is always full";
#else
                if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
                open_in(f, m, "/dev/full", "wb");
#endif
                break;
            case fault::read_only:
                open_in(f, m, dir.write("readonly", "abc"), "rb");
                break;
            case fault::fifo:
                if (!make_fifo(dir / "fifo")) GTEST_SKIP() << "this platform has no named pipes in the file system";
                open_in(f, m, dir / "fifo", "r+b");  // read and write: the open does not wait for a peer
                break;
            case fault::closed_descriptor:
                open_in(f, m, dir.write("plain", "0123456789"), "rb");
                close_under(f);
                break;
        }
    }
    void TearDown() override { platform::heap_fail_reset(); }
    temp_dir dir;
};

class Stdfio1ReadFault : public Stdfio1RealFault {};
class Stdfio1WriteFault : public Stdfio1RealFault {};
class Stdfio1PositionFault : public Stdfio1RealFault {};

TEST_P(Stdfio1ReadFault, ReadsFail) {
    const fio_mode m = GetParam().mode;
    const std::int32_t c = m.cls * 10000;
    stdfio1 f;
    open_fault(f);
    if (IsSkipped() || HasFatalFailure()) return;
    char buf[16] = {};
    EXPECT_FIO_FAIL(f.read(buf, 1, 8), f, fio_read_failed, c + (m.handle ? 1201 : 1202));
    void *block = &f;
    EXPECT_FIO_FAIL(f.read_alloc(&block, 1, 8), f, fio_read_failed, c + (m.handle ? 1102 : 1103));
    EXPECT_EQ(block, nullptr);
    f.status = 0;
    EXPECT_FIO_FAIL(f.get_char(buf), f, fio_read_failed, m.handle ? 31201 : 21401);
    f.status = 0;
    EXPECT_FIO_FAIL(f.get_line(buf, 16), f, fio_read_failed, m.handle ? 31201 : 21802);
    f.xlate = 1;
    f.status = 0;
    EXPECT_FIO_FAIL(f.get_line(buf, 16), f, fio_read_failed, m.handle ? 31201 : 21202);
    EXPECT_FIO_FAIL(f.get_char(buf), f, fio_read_failed, m.handle ? 31201 : 21202);
    f.xlate = 0;
    char *line = buf;
    const int r = f.get_line_alloc(&line);
    EXPECT_EQ(line, nullptr);
    if (r != 1) {  // a handle is at its end when the file's length is 0
        EXPECT_FIO_FAIL(r, f, fio_read_failed, m.handle ? 31201 : 21802);
    }
    string1 target("old");
    f.status = 0;
    EXPECT_EQ(f.get_line_str(target), r);
    EXPECT_STREQ(target.text(), "");
    EXPECT_EQ(f.skip_line(), r);
    EXPECT_EQ(f.is_open, 1);
}

TEST_P(Stdfio1WriteFault, WritesFail) {
    const fio_mode m = GetParam().mode;
    const std::int32_t c = m.cls * 10000;
    stdfio1 f;
    open_fault(f);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(f.setbuf(nullptr, 2, 0), 0);  // unbuffered: every write reaches the system at once
    EXPECT_FIO_FAIL(f.write("abcd", 1, 4), f, fio_write_failed, c + 1301);
    EXPECT_LT(f.count, 4);
    f.status = 0;
    EXPECT_FIO_FAIL(f.put_char('x'), f, fio_write_failed, m.handle ? 31301 : 21501);
    f.status = 0;
    EXPECT_FIO_FAIL(f.put_str("text"), f, fio_write_failed, m.handle ? 31301 : 21901);
    f.status = 0;
    EXPECT_FIO_FAIL(f.put_string1(string1("text")), f, fio_write_failed, m.handle ? 31301 : 21901);
    f.xlate = 1;
    f.put_cr = 1;
    f.status = 0;
    EXPECT_FIO_FAIL(f.put_char(10), f, fio_write_failed, c + 1301);
    f.status = 0;
    EXPECT_FIO_FAIL(f.put_str("a\n"), f, fio_write_failed, c + 1301);
    EXPECT_EQ(f.is_open, 1);
}

// Positions fail on a FIFO, which has none, and on a descriptor closed under the object; a closed descriptor
// also has no length and cannot be closed.
TEST_P(Stdfio1PositionFault, PositionsFail) {
    const fio_mode m = GetParam().mode;
    const std::int32_t c = m.cls * 10000;
    const bool closed = GetParam().kind == fault::closed_descriptor;
    stdfio1 f;
    open_fault(f);
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_FIO_FAIL(f.tell(), f, fio_tell_failed, c + 501);
    EXPECT_FIO_FAIL(f.seek(1, 0), f, fio_seek_failed, c + 601);
    EXPECT_FIO_FAIL(f.remaining(nullptr), f, fio_tell_failed, c + 1001);
    if (m.handle) {
        EXPECT_FIO_FAIL(f.rewind(), f, fio_seek_failed, 30601);
        f.status = 0;
        EXPECT_FIO_FAIL(f.flush(), f, fio_tell_failed, 30501);  // the reopen stops at its position query
        EXPECT_EQ(f.is_open, 1);
    }
    if (closed) {
        EXPECT_FIO_FAIL(f.length(nullptr), f, fio_length_failed, c + 901);
        if (m.handle) {
            f.status = 0;
            EXPECT_EQ(f.eof(), -1);
            EXPECT_EQ(f.status, 0);
        }
        EXPECT_FIO_FAIL(f.close(), f, fio_close_failed, c + 302);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Stdfio1ReadFault,
                         ::testing::Values(fault_case{stream_mode, fault::directory},
                                           fault_case{handle_mode, fault::directory},
                                           fault_case{stream_mode, fault::append_only},
                                           fault_case{handle_mode, fault::append_only},
                                           fault_case{stream_mode, fault::closed_descriptor},
                                           fault_case{handle_mode, fault::closed_descriptor}),
                         fault_name);
INSTANTIATE_TEST_SUITE_P(Faults, Stdfio1WriteFault,
                         ::testing::Values(fault_case{stream_mode, fault::dev_full},
                                           fault_case{handle_mode, fault::dev_full},
                                           fault_case{stream_mode, fault::read_only},
                                           fault_case{handle_mode, fault::read_only},
                                           fault_case{stream_mode, fault::closed_descriptor},
                                           fault_case{handle_mode, fault::closed_descriptor}),
                         fault_name);
INSTANTIATE_TEST_SUITE_P(Faults, Stdfio1PositionFault,
                         ::testing::Values(fault_case{stream_mode, fault::fifo}, fault_case{handle_mode, fault::fifo},
                                           fault_case{stream_mode, fault::closed_descriptor},
                                           fault_case{handle_mode, fault::closed_descriptor}),
                         fault_name);

// The runtime has released the stream or handle of a failed close: the object is closed and never hands it to
// the runtime again.
TEST_P(Stdfio1Fault, FailedCloseLeavesTheObjectClosed) {
    const fio_mode m = GetParam();
    const std::int32_t c = m.cls * 10000;
    stdfio1 f;
    open_in(f, m, dir.write("f", "abc"), "rb");
    close_under(f);
    EXPECT_FIO_FAIL(f.close(), f, fio_close_failed, c + 302);
    EXPECT_EQ(f.is_open, 0);
    EXPECT_EQ(f.name, nullptr);
    EXPECT_EQ(f.mode, nullptr);
    EXPECT_FIO_FAIL(f.close(), f, fio_not_open, c + 301);
    f.terminate();
    EXPECT_EQ(f.status, 0);
    open_in(f, m, dir.write("g", "xyz"), "rb");
    EXPECT_EQ(f.close(), 0);
}

// Each out-of-memory path, in the order the operation asks the heap.
TEST_P(Stdfio1Fault, OutOfMemory) {
    const fio_mode m = GetParam();
    const std::int32_t c = m.cls * 10000;
    const auto small = dir.write("small", "0123456789");
    const auto long_line = dir.write("long", std::string(1200, 'q') + "\n");
    const auto very_long = dir.write("very", std::string(150, 'v') + "\n");

    struct row {
        const char *what;
        std::uint32_t nth;  // which heap request fails
        std::int32_t where;
    };
    // Opens: the copy of the name, then (stream mode) the copy of the mode string.
    for (const row &r : {row{"name copy", 1, m.handle ? 30203 : 20103}, row{"mode copy", 2, 20104}}) {
        if (m.handle && r.nth == 2) continue;
        SCOPED_TRACE(r.what);
        stdfio1 f;
        f.use_handle = m.handle ? 1 : 0;
        platform::heap_fail_nth(r.nth);
        EXPECT_FIO_FAIL(f.open(small.string().c_str(), "rb"), f, fio_no_memory, r.where);
        platform::heap_fail_reset();
        EXPECT_EQ(f.is_open, 0);
        EXPECT_EQ(f.name, nullptr);
        EXPECT_EQ(f.mode, nullptr);
        open_in(f, m, small, "rb");  // nothing was left open
    }
    {
        SCOPED_TRACE("read_alloc");
        stdfio1 f;
        open_in(f, m, small, "rb");
        void *block = &f;
        platform::heap_fail_nth(1);
        EXPECT_FIO_FAIL(f.read_alloc(&block, 1, 4), f, fio_no_memory, c + (m.handle ? 1101 : 1102));
        EXPECT_EQ(block, nullptr);
        // A block that no 32-bit process could obtain is not asked of the heap.
        EXPECT_FIO_FAIL(f.read_alloc(&block, 0x10000, 0x10000), f, fio_no_memory, c + (m.handle ? 1101 : 1102));
    }
    // Whole-line input: three chunks for 1200 characters, then the line; with chunks of 2 bytes the 151 chunks of
    // a 150-character line need a larger chunk table after the first 100.
    for (const row &r :
         {row{"first chunk", 1, c + 1601}, row{"third chunk", 3, c + 1601}, row{"assembled line", 4, c + 1602}}) {
        SCOPED_TRACE(r.what);
        stdfio1 f;
        open_in(f, m, long_line, "rb");
        char *line = f.name;
        platform::heap_fail_nth(r.nth);
        EXPECT_FIO_FAIL(f.get_line_alloc(&line), f, fio_no_memory, r.where);
        EXPECT_EQ(line, nullptr);
    }
    {
        SCOPED_TRACE("chunk table");
        stdfio1 f;
        open_in(f, m, very_long, "rb");
        f.bufsize = 2;
        char *line = nullptr;
        platform::heap_fail_nth(101);
        EXPECT_FIO_FAIL(f.get_line_alloc(&line), f, fio_no_memory, c + 1601);
        EXPECT_EQ(line, nullptr);
    }
    {
        SCOPED_TRACE("get_line_str and skip_line");
        stdfio1 f;
        open_in(f, m, dir.write("lines", "one\ntwo\n"), "rb");
        string1 target("old");
        platform::heap_fail_nth(1);
        EXPECT_FIO_FAIL(f.get_line_str(target), f, fio_no_memory, c + 1601);
        EXPECT_STREQ(target.text(), "");
        platform::heap_fail_nth(2);
        EXPECT_FIO_FAIL(f.skip_line(), f, fio_no_memory, c + 1602);
    }
}

// put_string1 receives a copy of its string; when that copy cannot get its block, nothing is written and the
// failure is reported at put_string1's own location.  Both copies fail in turn (the dispatcher's and the mode's);
// via_handle runs the handle-mode code on the stream's descriptor.
TEST_P(Stdfio1Fault, PutString1ReportsAFailedCopy) {
    const fio_mode m = GetParam();
    for (int via = 0; via < (m.handle ? 1 : 2); ++via) {
        for (std::uint32_t n = 1; n <= 2; ++n) {
            SCOPED_TRACE("copy " + std::to_string(n) + (via == 1 ? " via handle" : ""));
            const auto p = dir.path() / ("put" + std::to_string(via) + std::to_string(n));
            const string1 text("line of text");
            {
                stdfio1 f;
                open_in(f, m, p, "wb");
                f.via_handle = static_cast<std::uint8_t>(via);
                const std::int32_t c = (via == 1 || m.handle) ? 30000 : 20000;
                platform::heap_fail_nth(n);
                const int r = f.put_string1(text);
                platform::heap_fail_reset();
                EXPECT_FIO_FAIL(r, f, fio_no_memory, c + 2101);
                EXPECT_EQ(f.is_open, 1);
                EXPECT_EQ(f.put_string1(text), 0);  // usable afterwards
            }
            EXPECT_EQ(read_file(p), "line of text");
        }
    }
}

// get_line_str reads the line whole and then copies it into the target; when that copy (the last request of the
// operation) cannot get its block, the read is not reported as a success with an empty line.
TEST_P(Stdfio1Fault, GetLineStrReportsAFailedCopyIntoTheTarget) {
    const fio_mode m = GetParam();
    const std::int32_t c = m.cls * 10000;
    const auto p = dir.write("lines", "one\ntwo\n");
    std::uint64_t requests = 0;
    {
        stdfio1 f;
        open_in(f, m, p, "rb");
        string1 target;
        const std::uint64_t before = platform::heap_requests();
        ASSERT_EQ(f.get_line_str(target), 0);
        requests = platform::heap_requests() - before;
    }
    stdfio1 f;
    open_in(f, m, p, "rb");
    string1 target("old");
    platform::heap_fail_nth(static_cast<std::uint32_t>(requests));
    EXPECT_FIO_FAIL(f.get_line_str(target), f, fio_no_memory, c + 2001);
    platform::heap_fail_reset();
    EXPECT_STREQ(target.text(), "");
    EXPECT_EQ(target.status, -1901);
    EXPECT_EQ(f.get_line_str(target), 0);  // the next line
    EXPECT_EQ(std::string(target.text()).substr(0, 3), "two");
}

INSTANTIATE_TEST_SUITE_P(Modes, Stdfio1Fault, ::testing::Values(stream_mode, handle_mode), mode_name);

class Stdfio1Reopen : public heap_guard {
protected:
    temp_dir dir;
};

TEST_F(Stdfio1Reopen, OutOfMemoryForTheNameCopyKeepsTheFileOpen) {
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r"), 0);
    ASSERT_EQ(f.seek(4, 0), 0);
    platform::heap_fail_nth(1);
    EXPECT_FIO_FAIL(f.flush(), f, fio_no_memory, 32201);
    EXPECT_EQ(f.is_open, 1);
    EXPECT_EQ(f.tell(), 4);
}

// Only the name copy asks the heap, and it is made before the handle closes: no request of a flush can leave the
// object closed.  A flush succeeds with any request after it failing.
TEST_F(Stdfio1Reopen, NoLaterRequestCanLeaveTheObjectClosed) {
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r+"), 0);
    ASSERT_EQ(f.seek(3, 0), 0);
    platform::heap_fail_nth(2);
    EXPECT_EQ(f.flush(), 0);
    platform::heap_fail_reset();
    EXPECT_EQ(f.is_open, 1);
    EXPECT_STREQ(f.name, p.string().c_str());
    EXPECT_EQ(f.tell(), 3);
    EXPECT_EQ(f.put_char('x'), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read_file(p), "012x456789");
}

// The system reports the close of the old handle as failed (injected in the platform layer; the handle is released
// all the same): the object goes on with the new handle at the position it had, so the next write lands there and
// not at the start of the file, and the flush reports the failed close.
TEST_F(Stdfio1Reopen, AFailedCloseOfTheOldHandleKeepsThePositionAndIsReported) {
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r+"), 0);
    ASSERT_EQ(f.seek(6, 0), 0);
    platform::handle_close_fail_nth(1);
    EXPECT_FIO_FAIL(f.flush(), f, fio_close_failed, 30302);
    platform::handle_close_fail_nth(0);
    EXPECT_EQ(f.is_open, 1);
    EXPECT_EQ(f.tell(), 6);
    EXPECT_EQ(f.put_char('x'), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read_file(p), "012345x789");
}

// A reopen that the system refuses (the file was removed and its folder replaced by a file) leaves the present
// handle open and usable.
TEST_F(Stdfio1Reopen, RefusedOpenAgainKeepsTheFileOpen) {
    const auto sub = dir.path() / "sub";
    std::filesystem::create_directory(sub);
    const auto p = sub / "f";
    {
        std::FILE *w = std::fopen(p.string().c_str(), "wb");
        ASSERT_NE(w, nullptr);
        std::fputs("abcdef", w);
        std::fclose(w);
    }
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r"), 0);
    ASSERT_EQ(f.seek(2, 0), 0);
    std::error_code ec;
    std::filesystem::remove(p, ec);
    if (ec || std::filesystem::exists(p)) GTEST_SKIP() << "an open file cannot be removed here";
    std::filesystem::remove(sub, ec);
    if (ec) GTEST_SKIP() << "the folder of an open file cannot be removed here";
    EXPECT_EQ(f.flush(), -1);
    EXPECT_EQ(f.status, fio_open_failed);
    EXPECT_EQ(f.is_open, 1);
    EXPECT_EQ(f.tell(), 2);
    char ch = 0;
    EXPECT_EQ(f.get_char(&ch), 0);
    EXPECT_EQ(ch, 'c');
    EXPECT_EQ(f.close(), 0);
}

}  // namespace
}  // namespace brodix1d::testing
