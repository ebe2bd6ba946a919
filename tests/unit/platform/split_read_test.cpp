// The pieces of a read in two halves at once: the length of what can be split, reads at an offset, and a
// worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/sequential_file.h"
#include "platform/worker_thread.h"
#include "temp_dir.h"

namespace brodix1d::platform {
namespace {

struct open_file {
    std::int64_t h;
    explicit open_file(const std::string &path) : h(sequential_open(path.c_str())) {}
    ~open_file() { sequential_close(h); }
};

TEST(SplitRead, ReadsAtAnOffsetWithoutTheHandlesPosition) {
    testing::temp_dir dir;
    const std::string p = dir.write("f", "0123456789").string();
    open_file f(p);
    ASSERT_GE(f.h, 0);
    EXPECT_EQ(sequential_length(f.h), 10);
    char buf[16] = {};
    ASSERT_EQ(sequential_read_at(f.h, buf, 4, 6), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    ASSERT_EQ(sequential_read_at(f.h, buf, 16, 3), 7);  // a short count at the end
    EXPECT_EQ(std::string(buf, 7), "3456789");
    EXPECT_EQ(sequential_read_at(f.h, buf, 16, 10), 0);
    EXPECT_EQ(sequential_read_at(f.h, buf, 16, std::uint64_t{1} << 62), 0);
}

TEST(SplitRead, OnlyRegularFilesHaveALength) {
    testing::temp_dir dir;
    const std::string empty = dir.write("empty", "").string();
    open_file e(empty);
    EXPECT_EQ(sequential_length(e.h), 0);
#if defined(_WIN32)
    open_file device("NUL");
#else
    open_file device("/dev/null");
#endif
    ASSERT_GE(device.h, 0);
    EXPECT_EQ(sequential_length(device.h), -1);
#if !defined(_WIN32)
    open_file proc("/proc/version");
    EXPECT_EQ(sequential_length(proc.h), 0);  // regular, with content, and no length
#endif
}

TEST(WorkerThread, RunsItsWorkBeforeTheJoinReturns) {
    std::atomic<int> seen{0};
    worker_thread w;
    ASSERT_TRUE(worker_start(
        w, [](void *p) { static_cast<std::atomic<int> *>(p)->store(42); }, &seen));
    worker_join(w);
    EXPECT_EQ(seen.load(), 42);
    EXPECT_FALSE(w.started);
    worker_join(w);  // a second join does nothing
    EXPECT_GE(processor_count(), 1u);
}

}  // namespace
}  // namespace brodix1d::platform
