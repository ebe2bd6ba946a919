// Command (4, 127) through lib, as a host calls it.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

class TempnameCommand : public tempname_host {};

TEST_F(TempnameCommand, BareAndFullNamesInTheDirectory) {
    const std::string dir = dir_.path().string();
    char bare[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, bare, 0), 0);
    expect_bare_name(bare);
    EXPECT_FALSE(std::filesystem::exists(dir_ / bare));
    char full[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, full, 1), 0);
    const std::string prefix = drive_form(dir_.path()) + "\\";
    ASSERT_EQ(std::string(full).substr(0, prefix.size()), prefix);
    expect_bare_name(full + prefix.size());
    // Any flag other than 1 gives the bare name.
    char other[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, other, 2), 0);
    expect_bare_name(other);
    EXPECT_TRUE(errors().empty());
}

// The names that a name made from the process number would take, for this process: "TMX", a candidate
// character (0, a to z), the low 20 bits of the process number in groups of five (least significant first, as 0
// to 9 and a to v) with a dot after the first group.
std::vector<std::string> process_number_names() {
#if defined(_WIN32)
    const unsigned pid = GetCurrentProcessId();
#else
    const unsigned pid = static_cast<unsigned>(getpid());
#endif
    const auto digit = [](unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)); };
    std::vector<std::string> names;
    for (char c : std::string("0abcdefghijklmnopqrstuvwxyz"))
        names.push_back(std::string("TMX") + c + digit(pid & 31U) + '.' + digit((pid >> 5) & 31U) +
                        digit((pid >> 10) & 31U) + digit((pid >> 15) & 31U));
    return names;
}

// Another user who knows the process number takes every name that could be worked out from it; the command still
// hands out names, none of them one of those, and (nothing being created in between) not all the same name.
TEST_F(TempnameCommand, NamesCannotBeWorkedOutFromTheProcessNumber) {
    const std::string dir = dir_.path().string();
    const std::vector<std::string> predicted = process_number_names();
    for (const std::string &name : predicted) {
        dir_.write(name, "");
#if !defined(_WIN32)
        if (geteuid() == 0) {
            ASSERT_EQ(lchown((dir_ / name).c_str(), 4242, 4242), 0);  // owned by another user
        }
#endif
    }
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        char bare[BRODIX1D_LIB_PATH_MAX];
        ASSERT_EQ(tempname(dir, bare, 0), 0) << i;
        expect_bare_name(bare);
        ASSERT_EQ(std::count(predicted.begin(), predicted.end(), std::string(bare)), 0) << bare;
        ASSERT_FALSE(std::filesystem::exists(dir_ / bare)) << bare;
        names.insert(bare);
    }
    EXPECT_GT(names.size(), 1u);
    char full[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, full, 1), 0);
    const std::string bare = std::string(full).substr(std::string(full).rfind('\\') + 1);
    expect_bare_name(bare);
    EXPECT_EQ(std::count(predicted.begin(), predicted.end(), bare), 0) << full;
    EXPECT_TRUE(errors().empty());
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

// The working directory is read only where the folder rests on it: from one longer than a path buffer, a full
// path still gets its name, bare and full.
TEST_F(TempnameCommand, FromAWorkingDirectoryOfMoreThanThreeHundredBytes) {
#if defined(_WIN32)
    GTEST_SKIP() << "the system keeps its working directory shorter than a path buffer";
#endif
    const std::filesystem::path deep = dir_.make_deep_folder();
    ASSERT_GT(deep.string().size(), 300u);
    std::filesystem::current_path(deep);
    const std::string dir = dir_.path().string();
    char bare[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, bare, 0), 0);
    expect_bare_name(bare);
    char full[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname(dir, full, 1), 0);
    EXPECT_EQ(std::string(full).substr(0, std::strlen(full) - 9), drive_form(dir_.path()) + "\\");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(std::filesystem::current_path(), deep);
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
