// brodix des with a terminal or a pipe at its standard streams: no output to a terminal unless asked for, and an
// input of unknown length checked at its end, with nothing of the refused part written.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::line_count;
using brodix_cli::run_brodix_on;
using brodix_cli::scoped_env;
using brodix_cli::service;

class DesStreams : public ::testing::Test {
protected:
    void SetUp() override { SKIP_UNLESS_BUILT(service::cipher); }
    temp_dir dir;
    scoped_env key{"BRODIX_DES_KEY", "0123456789ABCDEF"};
};

// The reading end of a pipe that holds `bytes` and whose writing end is closed (small enough for the pipe).
int pipe_holding(const std::string &bytes) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
    ::close(fds[1]);
    return fds[0];
}

TEST_F(DesStreams, NoOutputToATerminalWithoutOut) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const std::string in = dir.write("plain", "Now is the time for all ").string();
    const auto r = run_brodix_on({"des", "encrypt", in}, -1, terminal);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--in-place"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("OUT"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(in), "Now is the time for all ");
    // OUT named: the terminal does not matter.
    EXPECT_EQ(run_brodix_on({"des", "encrypt", in, (dir / "c").string()}, -1, terminal).status, 0);
    ::close(terminal);
    ::close(master);
}

// From a pipe the length is known only at the end: a partial block is refused there, a regular OUT is left as
// it was and standard output gets nothing of the last chunk.
TEST_F(DesStreams, APartialBlockFromAPipeIsRefusedAtItsEnd) {
    const std::string target = dir.write("target", "precious contents").string();
    for (const bool to_target : {true, false}) {
        const int in = pipe_holding("Now is the time for all tail!");
        ASSERT_GE(in, 0);
        const auto r = run_brodix_on({"des", "encrypt", "-", to_target ? target : "-"}, in, -1);
        ::close(in);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("cannot encrypt standard input: it is 29 bytes"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(target), "precious contents");
    }
}

TEST_F(DesStreams, AWrongPaddingFromAPipeWritesNothing) {
    const int in = pipe_holding(std::string(16, 'x'));  // decrypts to a last byte that is no padding
    ASSERT_GE(in, 0);
    const auto r = run_brodix_on({"des", "decrypt", "--pad", "-"}, in, -1);
    ::close(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("padding is wrong"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
#endif
