// brodix des with targets that are not regular files: a character device, a FIFO with a reader, a link to the
// process's own standard output, a device that refuses the data, and an input that is not a regular file.
// Each target must still be what it was afterwards, and have received exactly the output.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fifo_ends.h"
#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::fifo_reader;
using brodix_cli::run_brodix;
using brodix_cli::scoped_env;
using brodix_cli::service;

class DesSpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_BUILT(service::cipher);
        std::string plain;
        for (int i = 0; i < 300000; ++i) plain += static_cast<char>(i * 7 + i / 251);  // several module calls
        in_ = dir_.write("in", plain).string();
        const auto r = run_brodix({"des", "encrypt", "--cbc", in_, (dir_ / "expected").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        expected_ = read_file(dir_ / "expected");
        fs::remove(dir_ / "expected");
    }
    std::vector<std::string> des_to(const std::string &out) const { return {"des", "encrypt", "--cbc", in_, out}; }
    // The names in the scratch folder: nothing but what the test made (no scratch file left, nothing replaced).
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto &e : fs::directory_iterator(dir_.path())) out.insert(e.path().filename().string());
        return out;
    }

    temp_dir dir_;
    scoped_env key_{"BRODIX_DES_KEY", "0123456789ABCDEF"};
    std::string in_;
    std::string expected_;
};

TEST_F(DesSpecialFiles, ACharacterDeviceStaysTheDevice) {
    const fs::path node = dir_ / "null";
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: " << std::strerror(errno);
    const auto r = run_brodix(des_to(node.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct stat st {};
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(names(), (std::set<std::string>{"in", "null"}));
}

TEST_F(DesSpecialFiles, AFifoWithAReaderReceivesTheOutputAndStaysAFifo) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fifo_reader reader(fifo);
    const auto r = run_brodix(des_to(fifo.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(reader.take() == expected_);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(names(), (std::set<std::string>{"fifo", "in"}));
}

TEST_F(DesSpecialFiles, ALinkToTheOwnStandardOutputWritesThePipe) {
    // brodix's standard output is a FIFO (a pipe with a name), and OUT a link to /proc/self/fd/1.
    const fs::path out_fifo = dir_ / "stdout-pipe";
    ASSERT_EQ(::mkfifo(out_fifo.c_str(), 0600), 0);
    const fs::path link = dir_ / "link";
    fs::create_symlink("/proc/self/fd/1", link);
    fifo_reader reader(out_fifo);
    const auto r = run_brodix(des_to(link.string()), {}, {"", out_fifo.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(reader.take() == expected_);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "/proc/self/fd/1");
    EXPECT_EQ(names(), (std::set<std::string>{"in", "link", "stdout-pipe"}));
}

TEST_F(DesSpecialFiles, ADeviceThatRefusesTheDataIsNamedWithTheSystemsReason) {
    const fs::path link = dir_ / "full";
    fs::create_symlink("/dev/full", link);
    const auto r = run_brodix(des_to(link.string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brodix: cannot write " + link.string() + ": No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(names(), (std::set<std::string>{"full", "in"}));
}

TEST_F(DesSpecialFiles, AnInputThatIsNotARegularFileGoesToStandardOutputWithoutOut) {
    // The case of `cat msg | brodix des encrypt /dev/stdin`: nothing to replace, so the output is a stream.
    const fs::path fifo = dir_ / "in-pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    brodix_cli::fifo_writer writer(fifo, read_file(in_));
    const auto r = run_brodix({"des", "encrypt", "--cbc", "/dev/stdin"}, {}, {fifo.string(), ""});
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected_);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink("/dev/stdin"));
    EXPECT_EQ(names(), (std::set<std::string>{"in", "in-pipe"}));
}

}  // namespace
#endif
