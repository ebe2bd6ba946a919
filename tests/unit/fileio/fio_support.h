// Shared pieces of the file-class tests: the two modes, opening in a mode, real fault fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fileio/stdfio1.h"
#include "platform/file_handle.h"
#include "platform/heap.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace brodix1d::testing {

// One of the two modes of the file class.
struct fio_mode {
    const char *label;
    bool handle;
    std::int32_t cls;  // class digit of the error locations
};

inline const fio_mode stream_mode{"stream", false, 2};
inline const fio_mode handle_mode{"handle", true, 3};

inline std::string mode_name(const ::testing::TestParamInfo<fio_mode> &info) { return info.param.label; }

// Opens `p` in the given mode with a mode string; the test fails when the open does.
inline void open_in(stdfio1 &f, const fio_mode &m, const std::filesystem::path &p, const char *mode) {
    f.use_handle = m.handle ? 1 : 0;
    ASSERT_EQ(f.open(p.string().c_str(), mode), 0) << p << " status " << f.status;
}

// Expects a failure report: -1, the status code and the location.
#define EXPECT_FIO_FAIL(result, f, code, where) \
    do {                                        \
        EXPECT_EQ((result), -1);                \
        EXPECT_EQ((f).status, (code));          \
        EXPECT_EQ((f).errloc, (where));         \
    } while (0)

// Closes the descriptor under an open object, as another part of a program might: the object's next use of it
// fails in the runtime.
inline void close_under(stdfio1 &f) {
    const std::int32_t h = f.use_handle == 1 ? f.handle : platform::stream_handle(f.get_stream());
    ASSERT_EQ(platform::handle_close(h), 0);
}

// Makes a FIFO in `dir`; false where the platform has none.
inline bool make_fifo(const std::filesystem::path &p) {
#ifdef _WIN32
    (void)p;
    return false;
#else
    return mkfifo(p.string().c_str(), 0600) == 0;
#endif
}

// Every test leaves the heap's failure injection off.
class heap_guard : public ::testing::Test {
protected:
    void TearDown() override { platform::heap_fail_reset(); }
};

class fio_modes : public ::testing::TestWithParam<fio_mode> {
protected:
    void TearDown() override { platform::heap_fail_reset(); }
    temp_dir dir;
};

}  // namespace brodix1d::testing
