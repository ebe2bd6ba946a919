// Drive-form names reach the same file through every open of the platform layer: streams, low-level handles and
// sequential reads all pass their name through the drive table.  On Windows the drive form is the system's own,
// so only the POSIX backend is tested here.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <errno.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/drives.h"
#include "platform/file_handle.h"
#include "platform/file_stream.h"
#include "platform/host_file_name.h"
#include "platform/sequential_file.h"
#include "temp_dir.h"

namespace brodix1d::platform {
namespace {

constexpr const char *contents = "on drive D";

// Drive D: is a fresh temporary folder holding sub/f; the table is read from the environment again afterwards.
class HostFileName : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::canonical(dir_.path()).string();
        std::filesystem::create_directory(dir_ / "sub");
        dir_.write("sub/f", contents);
        ASSERT_TRUE(configure_drives(("D=" + root_).c_str()));
    }
    void TearDown() override { configure_drives(nullptr); }

    // The drive form of a host path below the root, on drive C:.
    static std::string on_c(const std::string &host) {
        std::string s = "C:" + host;
        for (char &c : s)
            if (c == '/') c = '\\';
        return s;
    }

    testing::temp_dir dir_;
    std::string root_;
};

// What each open reads from the name, or why it failed (errno).
struct read_result {
    std::string text;
    int error = 0;
};

read_result read_by_stream(const char *name) {
    file_stream *s = stream_open(name, "rb");
    if (s == nullptr) return {"", errno};
    char buf[64];
    const std::size_t n = stream_read(buf, 1, sizeof buf, s);
    stream_close(s);
    return {std::string(buf, n)};
}

read_result read_by_handle(const char *name) {
    const std::int32_t h = handle_open(name, open_read_only | open_binary, perm_read);
    if (h < 0) return {"", errno};
    char buf[64];
    const std::int32_t n = handle_read(h, buf, sizeof buf);
    handle_close(h);
    return {std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0)};
}

read_result read_sequentially(const char *name) {
    const std::int64_t h = sequential_open(name);
    if (h < 0) return {"", errno};
    char buf[64];
    const std::int64_t n = sequential_read(h, buf, sizeof buf);
    sequential_close(h);
    return {std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0)};
}

using reader = read_result (*)(const char *);
const reader readers[] = {read_by_stream, read_by_handle, read_sequentially};

TEST_F(HostFileName, EveryOpenReachesTheFileByItsDriveForm) {
    const std::string names[] = {
        "D:\\sub\\f",
        "d:/sub/f",
        "D:\\sub/./other\\..\\f",
        "D:\\..\\sub\\f",  // ".." stops at the drive's root, as on Windows
        "D:sub\\f",        // relative to drive D's directory, its root while nothing was remembered
        on_c(root_ + "/sub/f"),
    };
    for (const std::string &name : names)
        for (reader r : readers) {
            const read_result got = r(name.c_str());
            EXPECT_EQ(got.error, 0) << name << ": " << std::strerror(got.error);
            EXPECT_EQ(got.text, contents) << name;
        }
}

TEST_F(HostFileName, TranslatesOnlyDriveForms) {
    char buffer[host_name_max];
    EXPECT_EQ(std::string(host_file_name("D:\\sub\\f", buffer)), root_ + "/sub/f");
    EXPECT_EQ(std::string(host_file_name("C:\\", buffer)), "/");
    // A host name is the system's own, backslashes and all: it comes back as it is.
    for (const char *name : {"/tmp/x", "relative", "sub\\f", "\\rooted", "1:x", ":x", ""})
        EXPECT_EQ(host_file_name(name, buffer), name) << name;
    EXPECT_EQ(host_file_name(nullptr, buffer), nullptr);
}

TEST_F(HostFileName, AHostNameWithABackslashStaysAHostName) {
    dir_.write("a\\b", "backslash");
    const std::string name = root_ + "/a\\b";
    for (reader r : readers) EXPECT_EQ(r(name.c_str()).text, "backslash");
}

TEST_F(HostFileName, UntranslatableDriveFormsFailWithTheSystemsReason) {
    const std::string too_long = "D:\\" + std::string(host_name_max, 'x');
    const struct {
        std::string name;
        int error;
    } cases[] = {{"Q:\\sub\\f", ENOENT}, {"q:f", ENOENT}, {too_long, ENAMETOOLONG}, {"D:\\sub\\missing", ENOENT}};
    for (const auto &c : cases)
        for (reader r : readers) EXPECT_EQ(r(c.name.c_str()).error, c.error) << c.name.substr(0, 20);
    char buffer[host_name_max];
    errno = 0;
    EXPECT_EQ(host_file_name("Q:\\f", buffer), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(HostFileName, FilesAreCreatedInTheDrivesFolder) {
    const std::int32_t h =
        handle_open("D:\\sub\\by-handle", open_write_only | open_create | open_exclusive, perm_read | perm_write);
    ASSERT_GE(h, 0) << std::strerror(errno);
    EXPECT_EQ(handle_write(h, "h", 1), 1);
    EXPECT_EQ(handle_close(h), 0);
    file_stream *s = stream_open("d:/sub/by-stream", "wb");
    ASSERT_NE(s, nullptr) << std::strerror(errno);
    EXPECT_EQ(stream_put_str("s", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(testing::read_file(dir_ / "sub/by-handle"), "h");
    EXPECT_EQ(testing::read_file(dir_ / "sub/by-stream"), "s");
    // Nothing was made under the drive-form text itself in the working directory.
    EXPECT_FALSE(std::filesystem::exists("D:\\sub\\by-handle"));
    EXPECT_FALSE(std::filesystem::exists("d:"));
}

}  // namespace
}  // namespace brodix1d::platform

#endif
