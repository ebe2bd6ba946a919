// brodix crc - with standard input from a FIFO whose writer has already finished: the checksum is that of
// everything written, and brodix never waits for a writer that will not come.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "run_as.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix1d::testing::temp_dir;
using brodix_cli::service;

const std::string digits_line = "31C3      mode 0  CRC-16/XMODEM                -\n";

// A reading end of a FIFO whose writer has written "123456789" and closed it already.
int fifo_with_finished_writer(const std::string &fifo) {
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    EXPECT_EQ(::write(writer, "123456789", 9), 9);
    ::close(writer);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    return reader;
}

TEST(CrcStdinFifo, AWriterThatHasFinishedLeavesItsDataToRead) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir, tmp;
    const int reader = fifo_with_finished_writer((dir / "fifo").string());
    ASSERT_GE(reader, 0);
    brodix_cli::run_as_options o;
    o.in_fd = reader;
    o.env = {{"TMPDIR", tmp.path().string()}};
    o.guard_seconds = 60;  // only against a hang: brodix ends by SIGALRM (142) when it waits for a writer
    const auto r = brodix_cli::run_as({brodix_cli::brodix_program(), "crc", "-"}, o);
    ::close(reader);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, digits_line);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));  // the copy is gone
}

}  // namespace
#endif
