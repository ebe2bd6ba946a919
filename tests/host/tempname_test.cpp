// Command (4, 127) through lib, as a host calls it.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

class TempnameCommand : public tempname_host {};

TEST_F(TempnameCommand, BareAndFullNamesInTheDirectory) {
    const std::string dir = dir_.path().string();
    char bare[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, bare, 0), 0);
    expect_bare_name(bare);
    EXPECT_EQ(bare[3], '0');  // the folder is empty: the first candidate
    EXPECT_FALSE(std::filesystem::exists(dir_ / bare));
    char full[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, full, 1), 0);
    EXPECT_EQ(std::string(full), drive_form(dir_.path()) + "\\" + bare);
    // Any flag other than 1 gives the bare name.
    char other[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, other, 2), 0);
    EXPECT_STREQ(other, bare);
    EXPECT_TRUE(errors().empty());
}

TEST_F(TempnameCommand, SkipsNamesThatExist) {
    const std::string dir = dir_.path().string();
    char first[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, first, 0), 0);
    dir_.write(first, "");
    char second[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, second, 0), 0);
    expect_bare_name(second);
    EXPECT_EQ(second[3], 'a');
    EXPECT_EQ(std::string(second).substr(4), std::string(first).substr(4));
}

TEST_F(TempnameCommand, AllCandidatesTakenFailAtPointFour) {
    const std::string dir = dir_.path().string();
    char name[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, name, 0), 0);
    for (char c : std::string("0abcdefghijklmnopqrstuvwxyz")) {
        name[3] = c;
        dir_.write(name, "");
    }
    char out[BRODIX1D_LIB_PATH_MAX] = "untouched";
    EXPECT_EQ(tempname(dir, out, 1), -1);
    EXPECT_EQ(errors(), (error_list{{"A0004:0127", 4}}));
    EXPECT_STREQ(out, "untouched");
}

TEST_F(TempnameCommand, NetworkPathWithoutDriveLetter) {
    char out[BRODIX1D_LIB_PATH_MAX];
    EXPECT_EQ(tempname("\\\\server\\share\\dir", out, 0), -1);
    EXPECT_EQ(errors(), (error_list{{"A0004:0131", 1}, {"A0004:0132", 1}, {"A0004:0127", 2}}));
}

TEST_F(TempnameCommand, MissingDirectoryFailsAtPointThree) {
    char out[BRODIX1D_LIB_PATH_MAX];
    EXPECT_EQ(tempname((dir_ / "missing").string(), out, 1), -1);
    EXPECT_EQ(errors(), (error_list{{"A0003:0044", 2}, {"A0004:0127", 3}}));
}

TEST_F(TempnameCommand, DirectoryOfThreeHundredCharactersIsRefused) {
    const std::string dir = (dir_ / std::string(300, 'x')).string();
    char out[BRODIX1D_LIB_PATH_MAX] = "untouched";
    EXPECT_EQ(tempname(dir, out, 1), -1);
    EXPECT_EQ(errors(), (error_list{{"A0003:0038", 1}, {"A0004:0131", 1}, {"A0004:0132", 1}, {"A0004:0127", 2}}));
    EXPECT_STREQ(out, "untouched");
}

TEST_F(TempnameCommand, RelativeDirectoryAndDriveFormBothWork) {
    std::filesystem::create_directories(dir_ / "sub");
    std::filesystem::current_path(dir_.path());
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname("sub", out, 1), 0);
    const std::string sub = drive_form(dir_ / "sub");
    EXPECT_EQ(std::string(out).substr(0, sub.size() + 4), sub + "\\TMX");
    // The full name that came back is accepted as a directory's drive form too.
    ASSERT_EQ(tempname(sub, out, 0), 0);
    expect_bare_name(out);
    EXPECT_EQ(std::filesystem::current_path(), dir_.path());
    std::filesystem::current_path(saved_cwd_);
}

TEST_F(TempnameCommand, AnotherDriveLeavesTheWorkingDirectory) {
    other_drive_dir other;
    if (!other.available()) GTEST_SKIP() << "no second drive";
    std::filesystem::current_path(dir_.path());
#if defined(_WIN32)
    const char spec[3] = {other.name()[0], ':', '\0'};
    char before[MAX_PATH];
    GetFullPathNameA(spec, sizeof before, before, nullptr);
#endif
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(other.name(), out, 1), 0);
    EXPECT_EQ(std::string(out).substr(0, other.name().size() + 4), other.name() + "\\TMX");
    EXPECT_EQ(std::filesystem::current_path(), dir_.path());
    reset_diag();
    EXPECT_EQ(tempname(other.name() + "\\missing", out, 1), -1);
    EXPECT_EQ(errors(), (error_list{{"A0003:0044", 2}, {"A0004:0127", 3}}));
    EXPECT_EQ(std::filesystem::current_path(), dir_.path());
#if defined(_WIN32)
    char after[MAX_PATH];
    GetFullPathNameA(spec, sizeof after, after, nullptr);
    EXPECT_STREQ(after, before);  // the drive's remembered directory
#endif
    std::filesystem::current_path(saved_cwd_);
}

TEST_F(TempnameCommand, TagsAreTheHelpersTheCommandCalls) {
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir_.path().string(), out, 0), 0);
    // The command sets no tag of its own: the last is that of the last tagged helper it calls (the check of the
    // directory ends with its trailing separator).
    EXPECT_STREQ(info_->ctx_current->tag, "A0003:0043");
    info_->ctx_current->trace_enable = 0;
    info_->ctx_current->tag[0] = '\0';
    ASSERT_EQ(tempname(dir_.path().string(), out, 0), 0);
    EXPECT_STREQ(info_->ctx_current->tag, "");
}

}  // namespace
}  // namespace brodix1d::testing
