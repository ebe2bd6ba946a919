// The file object itself: defaults, error reporting, the status getter, mode strings, the constructors, and the
// answers of an object that holds no open file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "containers/string1.h"
#include "fio_support.h"

namespace brodix1d::testing {
namespace {

class Stdfio1Modes : public fio_modes {};

TEST(Stdfio1Object, NewObjectHasItsDefaults) {
    stdfio1 f;
    EXPECT_EQ(f.get_status(), 0);
    EXPECT_EQ(f.errloc, 0);
    EXPECT_EQ(f.is_open, 0);
    EXPECT_EQ(f.bufsize, 512);
    EXPECT_EQ(f.use_handle, 0);
    EXPECT_EQ(f.xlate, 0);
    EXPECT_EQ(f.nl_mem, 10);
    EXPECT_EQ(f.nl_file, 10);
    EXPECT_EQ(f.cr_in, 13);
    EXPECT_EQ(f.cr_out, 13);
    EXPECT_EQ(f.name, nullptr);
    EXPECT_EQ(f.mode, nullptr);
}

TEST(Stdfio1Object, SetErrlocComposesClassMethodAndPoint) {
    stdfio1 f;
    EXPECT_EQ(f.set_errloc(2, 16, 2), 21602);
    EXPECT_EQ(f.errloc, 21602);
    EXPECT_EQ(f.set_errloc(3, 22, 1), 32201);
    EXPECT_EQ(f.errloc, 32201);
}

TEST(Stdfio1Object, QuietHidesTheStatusButKeepsIt) {
    stdfio1 f;
    EXPECT_EQ(f.close(), -1);
    EXPECT_EQ(f.get_status(), fio_not_open);
    f.quiet = 1;
    EXPECT_EQ(f.get_status(), 0);
    EXPECT_EQ(f.status, fio_not_open);
}

TEST(Stdfio1Object, TerminateOfANeverOpenedObjectLeavesTheCloseLocation) {
    stdfio1 s;
    s.terminate();
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.errloc, 20301);
    stdfio1 h;
    h.use_handle = 1;
    h.terminate();
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.errloc, 30301);
}

// Records what h_open receives; the conversion reaches it through the virtual table.
class open_recorder : public stdfio1 {
public:
    int h_open(const char *, std::int32_t f, std::int32_t p) noexcept override {
        flags = f;
        permission = p;
        return 0;
    }
    std::int32_t flags = -1;
    std::int32_t permission = -1;
};

TEST(Stdfio1Object, ModeStringsBecomeOpenFlagsAndPermission) {
    struct row {
        const char *mode;
        std::int32_t flags;
        std::int32_t permission;
    };
    const row rows[] = {
        {"r", 0x8000, 0},       {"rt", 0x4000, 0},       {"r+", 0x8002, 0},      {"w", 0x8301, 0x0080},
        {"w+", 0x8302, 0x0180}, {"a", 0x8901, 0x0080},   {"a+", 0x8902, 0x0180}, {"WT", 0x4301, 0x0080},
        {"rw", 0x8301, 0x0080}, {"wa", 0x8B01, 0x0080},  {"", 0x8000, 0},        {"rb", 0x8000, 0},
        {"+", 0x8000, 0},       {"bw+", 0x8302, 0x0180},
    };
    for (const row &r : rows) {
        open_recorder f;
        EXPECT_EQ(f.h_open_mode("x", r.mode), 0);
        EXPECT_EQ(f.flags, r.flags) << "mode \"" << r.mode << "\"";
        EXPECT_EQ(f.permission, r.permission) << "mode \"" << r.mode << "\"";
    }
}

// Replaces the position query; s_remaining must reach it through the virtual table.
class lost_position : public stdfio1 {
public:
    std::int32_t s_tell() noexcept override { return -1; }
};

TEST(Stdfio1Object, OperationsCallEachOtherThroughTheVirtualTable) {
    temp_dir dir;
    const auto p = dir.write("ten", "0123456789");
    lost_position f;
    ASSERT_EQ(f.open(p.string().c_str(), "rb"), 0);
    std::int32_t left = 99;
    EXPECT_FIO_FAIL(f.remaining(&left), f, fio_tell_failed, 21001);
    EXPECT_EQ(left, 99);
}

TEST(Stdfio1Object, ConstructorWithModeStringOpensAStream) {
    temp_dir dir;
    const auto p = dir.write("f", "abc");
    stdfio1 f(p.string().c_str(), "rb");
    EXPECT_EQ(f.is_open, 1);
    EXPECT_EQ(f.use_handle, 0);
    EXPECT_STREQ(f.mode, "rb");
    EXPECT_STREQ(f.name, p.string().c_str());
    EXPECT_EQ(f.binary, 1);
}

TEST(Stdfio1Object, ConstructorWithFlagsOpensAHandle) {
    temp_dir dir;
    const auto p = dir / "made";
    {
        stdfio1 f(p.string().c_str(), 0x8301, 0x0180);
        ASSERT_EQ(f.is_open, 1);
        EXPECT_EQ(f.use_handle, 1);
        EXPECT_EQ(f.oflags, 0x8301);
        EXPECT_EQ(f.pmode, 0x0180);
        EXPECT_EQ(f.mode, nullptr);
        EXPECT_EQ(f.put_str("xyz"), 0);
    }
    EXPECT_EQ(read_file(p), "xyz");
}

TEST(Stdfio1Object, ConstructorReportsAFailedOpenThroughTheObject) {
    temp_dir dir;
    stdfio1 f((dir / "missing").string().c_str(), "rb");
    EXPECT_EQ(f.is_open, 0);
    EXPECT_EQ(f.get_status(), fio_open_failed);
    EXPECT_EQ(f.errloc, 20102);
    stdfio1 h((dir / "missing").string().c_str(), 0x8000, 0);
    EXPECT_EQ(h.is_open, 0);
    EXPECT_EQ(h.errloc, 30202);
}

TEST(Stdfio1Object, DestructionClosesAndFlushes) {
    temp_dir dir;
    const auto p = dir / "out";
    {
        stdfio1 f(p.string().c_str(), "wb");
        ASSERT_EQ(f.write("hello", 1, 5), 0);
    }
    EXPECT_EQ(read_file(p), "hello");
}

TEST(Stdfio1Object, OpenFlagsInStreamModeFailsWithoutReport) {
    temp_dir dir;
    const auto p = dir.write("f", "abc");
    stdfio1 f;
    EXPECT_EQ(f.open_flags(p.string().c_str(), 0x8000, 0), -1);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.errloc, 0);
    EXPECT_EQ(f.is_open, 0);
}

TEST(Stdfio1Object, NullNameOrModeIsAFailedOpen) {
    stdfio1 f;
    EXPECT_FIO_FAIL(f.open(nullptr, "rb"), f, fio_open_failed, 20102);
    EXPECT_FIO_FAIL(f.open("x", nullptr), f, fio_open_failed, 20102);
    f.use_handle = 1;
    EXPECT_FIO_FAIL(f.open_flags(nullptr, 0x8000, 0), f, fio_open_failed, 30202);
}

TEST_P(Stdfio1Modes, OpeningAnOpenObjectFailsAndLeavesTheFileUsable) {
    const auto p = dir.write("f", "abc");
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    EXPECT_FIO_FAIL(f.open(p.string().c_str(), "rb"), f, fio_already_open,
                    GetParam().cls * 10000 + 100 * (GetParam().handle ? 2 : 1) + 1);
    char buf[4] = {};
    EXPECT_EQ(f.read(buf, 1, 3), 0);
    EXPECT_STREQ(buf, "abc");
}

TEST_P(Stdfio1Modes, ClosedObjectCanBeOpenedAgain) {
    const auto a = dir.write("a", "first");
    const auto b = dir.write("b", "second");
    stdfio1 f;
    open_in(f, GetParam(), a, "rb");
    ASSERT_EQ(f.close(), 0);
    EXPECT_EQ(f.name, nullptr);
    EXPECT_FIO_FAIL(f.close(), f, fio_not_open, GetParam().cls * 10000 + 301);
    open_in(f, GetParam(), b, "rb");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.errloc, 0);
    char *line = nullptr;
    ASSERT_EQ(f.get_line_alloc(&line), 0);
    EXPECT_STREQ(line, "second");
    platform::heap_free(line);
}

// Every operation on an object that holds no file fails with -1130 at point 0 of its own method, or at the
// location of the operation it runs through.
TEST_P(Stdfio1Modes, OperationsOnAClosedObjectFailWithoutTouchingTheFile) {
    const fio_mode m = GetParam();
    const auto p = dir.write("f", "abc");
    stdfio1 f;
    open_in(f, m, p, "rb");
    ASSERT_EQ(f.close(), 0);
    const std::int32_t c = m.cls * 10000;
    char buf[8] = "keep";
    void *block = &f;
    char *line = buf;
    std::int32_t out = 7;
    string1 target("old");
    auto check = [&](const char *what, int result, std::int32_t where) {
        EXPECT_EQ(result, -1) << what;
        EXPECT_EQ(f.status, fio_not_open) << what;
        EXPECT_EQ(f.errloc, where) << what;
    };
    check("eof", f.eof(), c + 400);
    check("tell", f.tell(), c + 500);
    check("seek", f.seek(0, 0), c + 600);
    check("rewind", f.rewind(), c + (m.handle ? 600 : 700));
    check("setbuf", f.setbuf(nullptr, 2, 0), c + 800);
    check("length", f.length(&out), c + 900);
    check("remaining", f.remaining(&out), c + 1000);
    check("read_alloc", f.read_alloc(&block, 1, 4), c + 1100);
    check("read", f.read(buf, 1, 4), c + 1200);
    check("write", f.write("x", 1, 1), c + 1300);
    check("get_char", f.get_char(buf), c + 1400);
    check("put_char", f.put_char('x'), c + 1500);
    check("get_line_alloc", f.get_line_alloc(&line), c + 1600);
    check("skip_line", f.skip_line(), c + 1600);
    check("get_line", f.get_line(buf, 8), c + 1800);
    check("put_str", f.put_str("x"), c + 1900);
    check("get_line_str", f.get_line_str(target), c + 1600);
    check("put_string1", f.put_string1(string1("x")), c + 1900);
    check("flush", f.flush(), c + 2200);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(line, nullptr);
    EXPECT_STREQ(target.text(), "");
    EXPECT_EQ(f.stream, nullptr);
    EXPECT_EQ(f.handle, -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, Stdfio1Modes, ::testing::Values(stream_mode, handle_mode), mode_name);

}  // namespace
}  // namespace brodix1d::testing
