// brodix des and the files around it: names that stand for descriptors are streams (never replaced, never the
// target of in-place work), a replaced file keeps its owner, group and mode, and a dangling link as OUT stays a
// link whose target is created.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::run_brodix_on;
using brodix_cli::scoped_env;
using brodix_cli::service;

class DesFileHandling : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_BUILT(service::cipher);
        for (int i = 0; i < 70000; ++i) plain_ += static_cast<char>(i * 13 + i / 97);
        msg_ = dir_.write("msg", plain_);
        const auto r = run_brodix({"des", "encrypt", msg_.string(), (dir_ / "expected").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        cipher_ = read_file(dir_ / "expected");
        fs::remove(dir_ / "expected");
        ASSERT_NE(cipher_, plain_);
    }
    // Nothing in the folder but what the test made: no scratch file left, nothing made beside.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir_.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    temp_dir dir_;
    scoped_env key_{"BRODIX_DES_KEY", "0123456789ABCDEF"};
    std::string plain_;
    std::string cipher_;
    fs::path msg_;
};

// `brodix des encrypt /dev/stdin < msg > msg.des`: standard input is read as a stream, the output goes to
// standard output, and msg, the file behind the descriptor, is not encrypted in place.
TEST_F(DesFileHandling, InputNamesOfStandardInputReadTheRedirectedFileAsAStream) {
    fs::create_symlink("/dev/stdin", dir_ / "link-to-stdin");
    for (const std::string &name :
         std::vector<std::string>{"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", (dir_ / "link-to-stdin").string()}) {
        if (!fs::exists("/proc/self/fd/0")) GTEST_SKIP() << "no /proc here";
        const int in = ::open(msg_.c_str(), O_RDONLY);
        const int out = ::open((dir_ / "msg.des").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        const auto r = run_brodix_on({"des", "encrypt", name}, in, out);
        ::close(in);
        ::close(out);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_TRUE(read_file(msg_) == plain_) << name << ": the input was changed";
        EXPECT_TRUE(read_file(dir_ / "msg.des") == cipher_) << name;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"link-to-stdin", "msg", "msg.des"}));
}

// `brodix des encrypt msg /dev/stdout >> log`: the output is appended to what the log held, through the
// descriptor, and the log is never replaced.
TEST_F(DesFileHandling, OutputNamesOfStandardOutputAppendToTheRedirectedFile) {
    fs::create_symlink("/dev/stdout", dir_ / "link-to-stdout");
    for (const std::string &name :
         std::vector<std::string>{"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", (dir_ / "link-to-stdout").string()}) {
        if (!fs::exists("/proc/self/fd/1")) GTEST_SKIP() << "no /proc here";
        const std::string before = "what the log held\n";
        const fs::path log = dir_.write("log", before);
        struct stat old {};
        ASSERT_EQ(::stat(log.c_str(), &old), 0);
        const int out = ::open(log.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(out, 0);
        const auto r = run_brodix_on({"des", "encrypt", msg_.string(), name}, -1, out);
        ::close(out);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_TRUE(read_file(log) == before + cipher_) << name;
        struct stat now {};
        ASSERT_EQ(::stat(log.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, old.st_ino) << name << ": the log was replaced";
        EXPECT_TRUE(read_file(msg_) == plain_) << name;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"link-to-stdout", "log", "msg"}));
}

// Encrypting in place keeps the owner, group and mode of the file, also of a file that belongs to another user
// (run as root, as an administrator would).
TEST_F(DesFileHandling, InPlaceKeepsOwnerGroupAndMode) {
    const bool root = ::geteuid() == 0;
    const uid_t uid = root ? 12345 : ::geteuid();
    const gid_t gid = root ? 23456 : ::getegid();
    for (const mode_t mode : {0640, 0604, 02755}) {
        dir_.write("msg", plain_);
        ASSERT_EQ(::chown(msg_.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(msg_.c_str(), mode), 0);
        const auto r = run_brodix({"des", "encrypt", "--in-place", msg_.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read_file(msg_) == cipher_);
        struct stat st {};
        ASSERT_EQ(::stat(msg_.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, uid) << std::oct << mode;
        EXPECT_EQ(st.st_gid, gid) << std::oct << mode;
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << (st.st_mode & 07777);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"msg"}));
    if (!root) GTEST_SKIP() << "the file of another user needs root; owner and mode of the own file were checked";
}

// A dangling link as OUT stays a link: the file it names is created and written, through a chain of links and
// a relative target alike.
TEST_F(DesFileHandling, ADanglingLinkStaysALinkAndItsTargetIsCreated) {
    fs::create_directory(dir_ / "sub");
    fs::create_symlink("sub/target", dir_ / "direct");
    fs::create_symlink("../second", dir_ / "sub" / "first");  // first -> second -> sub/chained
    fs::create_symlink("sub/chained", dir_ / "second");
    const struct {
        const char *link;
        const char *target;
    } cases[] = {{"direct", "sub/target"}, {"sub/first", "sub/chained"}};
    for (const auto &c : cases) {
        const auto r = run_brodix({"des", "encrypt", msg_.string(), (dir_ / c.link).string()});
        EXPECT_EQ(r.status, 0) << c.link << ": " << r.err;
        EXPECT_TRUE(fs::is_symlink(dir_ / c.link)) << c.link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / c.target))) << c.target;
        EXPECT_TRUE(read_file(dir_ / c.target) == cipher_) << c.target;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"direct", "msg", "second", "sub"}));
    EXPECT_TRUE(fs::is_symlink(dir_ / "second"));
}

}  // namespace
#endif
