#include "fsutil/tempname.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "fsutil/drive_dir.h"

namespace brodix1d {
namespace {

using testing::error_list;
using testing::recorded_errors;
using testing::reset_diag;

class Tempname : public testing::drive_fixture {
protected:
    static std::string cwd_text() {
        char buf[260];
        EXPECT_EQ(get_cwd(buf), 0);
        return buf;
    }
    static std::string drive_dir(int d) {
        char buf[260];
        EXPECT_EQ(drive_cwd(d, buf), 0);
        return buf;
    }
};

TEST_F(Tempname, BareAndFullNamesInTheDirectory) {
    const std::string dir = dir_.path().string();
    const std::string cwd = cwd_text();
    char bare[260];
    ASSERT_EQ(tempname(dir.c_str(), bare, 0), 0);
    EXPECT_EQ(std::strlen(bare), 9u);
    EXPECT_EQ(std::string(bare, 3), "TMX");
    EXPECT_EQ(bare[5], '.');
    EXPECT_FALSE(std::filesystem::exists(dir_ / bare));
    char full[260];
    ASSERT_EQ(tempname(dir.c_str(), full, 1), 0);
    // The full name is the directory's drive form and a name of the same shape.
    std::filesystem::current_path(dir_.path());
    const std::string dir_form = cwd_text();
    std::filesystem::current_path(saved_cwd_);
    EXPECT_EQ(std::string(full).substr(0, dir_form.size() + 4), dir_form + "\\TMX");
    EXPECT_EQ(std::strlen(full), dir_form.size() + 10);
    EXPECT_EQ(cwd_text(), cwd);
    EXPECT_TRUE(recorded_errors().empty());
}

TEST_F(Tempname, NullOutputFailsAtPointFiveAndPutsEverythingBack) {
    const std::string cwd = cwd_text();
    EXPECT_EQ(tempname(dir_.path().string().c_str(), nullptr, 1), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0004:0127", 5}}));
    EXPECT_EQ(cwd_text(), cwd);
}

TEST_F(Tempname, OnAnotherDriveTheWorkingAndRememberedDirectoriesStay) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::create_directories(dir_ / "a" / "work");
    std::filesystem::create_directories(dir_ / "d" / "old");
    std::filesystem::create_directories(dir_ / "d" / "tmp");
    ASSERT_EQ(set_drive_dir("D:\\old"), 0);
    ASSERT_EQ(chdir_path("A:\\work"), 0);
    char out[260];
    ASSERT_EQ(tempname("D:\\tmp", out, 1), 0);
    EXPECT_EQ(std::string(out, 10), "D:\\tmp\\TMX");
    EXPECT_EQ(cwd_text(), "A:\\work");
    EXPECT_EQ(drive_dir(4), "D:\\old\\");
    // A missing directory: the drive's own point 2, then point 3; everything is put back all the same.
    reset_diag();
    EXPECT_EQ(tempname("D:\\missing", out, 1), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0044", 2}, {"A0004:0127", 3}}));
    EXPECT_EQ(cwd_text(), "A:\\work");
    EXPECT_EQ(drive_dir(4), "D:\\old\\");
}

TEST_F(Tempname, OnAnotherDriveOfTheSystemTheDirectoriesStay) {
    const std::string other = other_drive_folder();
    if (other.empty()) GTEST_SKIP() << "no second drive";
    std::filesystem::current_path(dir_.path());
    const std::string cwd = cwd_text();
    const int d = other[0] - 'A' + 1;
    char sub[260];
    std::snprintf(sub, sizeof sub, "%s\\sub", other.c_str());
#if defined(_WIN32)
    std::filesystem::create_directory(sub);
#else
    std::filesystem::create_directory(dir_ / "d" / "other" / "sub");
#endif
    // The drive remembers a directory while the working directory stays where it is.
    ASSERT_EQ(set_drive_dir(sub), 0);
    EXPECT_EQ(cwd_text(), cwd);
    EXPECT_EQ(drive_dir(d), std::string(sub) + "\\");
    char out[260];
    ASSERT_EQ(tempname(other.c_str(), out, 1), 0);
    EXPECT_EQ(std::string(out).substr(0, other.size() + 4), other + "\\TMX");
    EXPECT_EQ(cwd_text(), cwd);
    EXPECT_EQ(drive_dir(d), std::string(sub) + "\\");
    EXPECT_TRUE(recorded_errors().empty());
}

// Nothing is moved, so nothing has to be put back: a remembered directory of the target's drive that is gone
// (which moving there and back could not restore) neither fails the name nor changes.
TEST_F(Tempname, RememberedDirectoryThatIsGoneStaysAndDoesNotFail) {
    const std::string other = other_drive_folder();
    if (other.empty()) GTEST_SKIP() << "no second drive";
    std::filesystem::current_path(dir_.path());
    const std::string cwd = cwd_text();
    const std::string old = other + "\\old";
#if defined(_WIN32)
    const std::filesystem::path old_host = old;
#else
    const std::filesystem::path old_host = dir_ / "d" / "other" / "old";
#endif
    std::filesystem::create_directory(old_host);
    ASSERT_EQ(set_drive_dir(old.c_str()), 0);
    std::filesystem::remove(old_host);
    char before[260];
    ASSERT_EQ(drive_cwd(other[0] - 'A' + 1, before), 0);
    char out[260] = "";
    EXPECT_EQ(tempname(other.c_str(), out, 0), 0);
    EXPECT_TRUE(recorded_errors().empty());
    EXPECT_EQ(std::string(out, 3), "TMX");
    EXPECT_EQ(cwd_text(), cwd);
    char after[260];
    ASSERT_EQ(drive_cwd(other[0] - 'A' + 1, after), 0);
    EXPECT_STREQ(after, before);
}

TEST_F(Tempname, WorkingDirectoryOnNoDriveIsPointOne) {
    BRODIX_REQUIRE_TEST_DRIVES();
    std::filesystem::current_path(dir_.path());  // above every drive root
    char out[260];
    EXPECT_EQ(tempname("a", out, 0), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0047", 1}, {"A0004:0127", 1}}));
    // A full path does not rest on the working directory.
    reset_diag();
    EXPECT_EQ(tempname("A:\\", out, 0), 0);
    EXPECT_TRUE(recorded_errors().empty());
#if !defined(_WIN32)
    // Without TMP, TEMP and TMPDIR the working directory is the one to use, and it cannot be read.
    const char *names[] = {"TMP", "TEMP", "TMPDIR"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char *v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (had[i]) saved[i] = v;
        unsetenv(names[i]);
    }
    reset_diag();
    EXPECT_EQ(tempname_env(out, 0), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0047", 1}, {"A0004:0128", 1}}));
    for (int i = 0; i < 3; ++i)
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
#endif
}

// A working directory too long for a path buffer is read only when the folder rests on it: a full path works
// from there, a relative one fails at point 1.
TEST_F(Tempname, FromAWorkingDirectoryLongerThanAPathBuffer) {
#if defined(_WIN32)
    GTEST_SKIP() << "the system keeps its working directory shorter than a path buffer";
#endif
    const std::filesystem::path deep = dir_.make_deep_folder();
    std::filesystem::current_path(deep);
    const std::string dir = dir_.path().string();
    char out[260];
    ASSERT_EQ(tempname(dir.c_str(), out, 0), 0);
    EXPECT_EQ(std::string(out, 3), "TMX");
    ASSERT_EQ(tempname(dir.c_str(), out, 1), 0);
    EXPECT_EQ(std::string(out).substr(std::strlen(out) - 9, 3), "TMX");
    EXPECT_TRUE(recorded_errors().empty());
    EXPECT_EQ(tempname(std::string(100, 'c').c_str(), out, 0), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0003:0047", 1}, {"A0004:0127", 1}}));
    EXPECT_EQ(std::filesystem::current_path(), deep);
}

TEST_F(Tempname, AbsentDriveFailsAtPointTwo) {
    BRODIX_REQUIRE_TEST_DRIVES();
    char out[260];
    EXPECT_EQ(tempname("B:\\tmp", out, 0), -1);
    EXPECT_EQ(recorded_errors(), (error_list{{"A0004:0131", 1}, {"A0004:0132", 1}, {"A0004:0127", 2}}));
    EXPECT_EQ(cwd_text(), "A:\\");
}

}  // namespace
}  // namespace brodix1d
