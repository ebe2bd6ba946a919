// Command (4, 128) through lib: the directory of TMP, else TEMP, else (on POSIX) TMPDIR, else the current
// directory.
#include <filesystem>
#include <string>

#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

// Points the environment variables at subfolders of a folder made for the test, asks for a name,
// and checks either the folder in front of it or the chain of recorded errors. SetUp saves and
// clears TMPDIR, so the caller's own value cannot decide a result; the base class does the saving
// for TMP and TEMP. Environment and working directory belong to the whole process, so a test that
// changes directory must go back before TearDown, where the base class checks it.
class TempnameEnvCommand : public tempname_host {
protected:
    void SetUp() override {
        tempname_host::SetUp();
        std::filesystem::create_directories(dir_ / "tmp");
        std::filesystem::create_directories(dir_ / "temp");
        std::filesystem::create_directories(dir_ / "cwd");
        std::filesystem::create_directories(dir_ / "tmpdir");
        saved_tmpdir_ = get_variable("TMPDIR");
        set_variable("TMPDIR", std::nullopt);
    }
    void TearDown() override {
        set_variable("TMPDIR", saved_tmpdir_);
        tempname_host::TearDown();
    }
    // The trailing backslash is part of the prefix, so a name in tmpdir cannot pass for one in
    // tmp.
    std::string in(const char *sub) const { return drive_form(dir_ / sub) + "\\"; }
    std::optional<std::string> saved_tmpdir_;
};

TEST_F(TempnameEnvCommand, TmpComesFirst) {
    set_variable("TMP", (dir_ / "tmp").string());
    set_variable("TEMP", (dir_ / "temp").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname_env(out, 1), 0);
    EXPECT_EQ(std::string(out).substr(0, in("tmp").size()), in("tmp"));
    expect_bare_name(std::string(out).substr(in("tmp").size()));
    ASSERT_EQ(tempname_env(out, 0), 0);
    expect_bare_name(out);
    EXPECT_TRUE(errors().empty());
}

TEST_F(TempnameEnvCommand, TempWhenTmpIsUnset) {
    set_variable("TMP", std::nullopt);
    set_variable("TEMP", (dir_ / "temp").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname_env(out, 1), 0);
    EXPECT_EQ(std::string(out).substr(0, in("temp").size()), in("temp"));
}

TEST_F(TempnameEnvCommand, CurrentDirectoryWhenNeitherIsSet) {
    set_variable("TMP", std::nullopt);
    set_variable("TEMP", std::nullopt);
    std::filesystem::current_path(dir_ / "cwd");
    char out[BRODIX1D_LIB_PATH_MAX];
    ASSERT_EQ(tempname_env(out, 1), 0);
    EXPECT_EQ(std::string(out).substr(0, in("cwd").size()), in("cwd"));
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "cwd");
    std::filesystem::current_path(saved_cwd_);
}

TEST_F(TempnameEnvCommand, EmptyTmpFailsWithoutLookingAtTemp) {
    set_variable("TMP", "");
    set_variable("TEMP", (dir_ / "temp").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    EXPECT_EQ(tempname_env(out, 1), -1);
    // Each layer adds its own entry, innermost first, ending with this command's point 2. These
    // five fill the context, so a sixth would not show.
    EXPECT_EQ(
        errors(),
        (error_list{{"A0003:0038", 1}, {"A0004:0131", 1}, {"A0004:0132", 1}, {"A0004:0127", 2}, {"A0004:0128", 2}}));
}

TEST_F(TempnameEnvCommand, MissingTmpDirectoryFailsAtPointTwo) {
    set_variable("TMP", (dir_ / "missing").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    // The flag 0 asks for a bare name only, yet the folder must still exist.
    EXPECT_EQ(tempname_env(out, 0), -1);
    EXPECT_EQ(errors(), (error_list{{"A0003:0044", 2}, {"A0004:0127", 3}, {"A0004:0128", 2}}));
}

TEST_F(TempnameEnvCommand, TmpLongerThanAPathBufferIsNeverCopied) {
    set_variable("TMP", (dir_ / std::string(300, 'x')).string());
    char out[BRODIX1D_LIB_PATH_MAX] = "untouched";
    EXPECT_EQ(tempname_env(out, 1), -1);
    // A single entry, unlike the chain for an empty TMP: the value is refused before the inner
    // name command records anything.
    EXPECT_EQ(errors(), (error_list{{"A0004:0128", 2}}));
    EXPECT_STREQ(out, "untouched");
}

#if !defined(_WIN32)
// Each variable holds a subfolder's name, or nullopt to be unset; chosen is the subfolder the name
// must come from.
struct env_case {
    std::optional<const char *> tmp, temp, tmpdir;
    const char *chosen;
};

// TMPDIR, the variable of POSIX users, comes after TMP and TEMP and before the current directory.
TEST_F(TempnameEnvCommand, TmpdirAfterTmpAndTemp) {
    const env_case cases[] = {
        {"tmp", "temp", "tmpdir", "tmp"},
        {std::nullopt, "temp", "tmpdir", "temp"},
        {std::nullopt, std::nullopt, "tmpdir", "tmpdir"},
        {std::nullopt, std::nullopt, std::nullopt, "cwd"},
    };
    // With cwd as the working directory, a lookup that wrongly passes over a set variable ends in
    // a folder other than the chosen one, and the prefix check catches it.
    std::filesystem::current_path(dir_ / "cwd");
    for (const env_case &c : cases) {
        // An absent entry stays nullopt, which makes set_variable remove the variable, so nothing
        // remains from the row before.
        const auto value = [&](const std::optional<const char *> &sub) -> std::optional<std::string> {
            if (!sub) return std::nullopt;
            return (dir_ / *sub).string();
        };
        set_variable("TMP", value(c.tmp));
        set_variable("TEMP", value(c.temp));
        set_variable("TMPDIR", value(c.tmpdir));
        char out[BRODIX1D_LIB_PATH_MAX];
        ASSERT_EQ(tempname_env(out, 1), 0) << c.chosen;
        EXPECT_EQ(std::string(out).substr(0, in(c.chosen).size()), in(c.chosen));
        expect_bare_name(std::string(out).substr(in(c.chosen).size()));
    }
    std::filesystem::current_path(saved_cwd_);
}

TEST_F(TempnameEnvCommand, MissingTmpdirFailsAtPointTwo) {
    set_variable("TMP", std::nullopt);
    set_variable("TEMP", std::nullopt);
    // A TMPDIR that is set but names no folder is an error; the current directory is not tried in
    // its place.
    set_variable("TMPDIR", (dir_ / "missing").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    EXPECT_EQ(tempname_env(out, 0), -1);
    EXPECT_EQ(errors(), (error_list{{"A0003:0044", 2}, {"A0004:0127", 3}, {"A0004:0128", 2}}));
}
#else
// The Windows module keeps TMP and TEMP only.
TEST_F(TempnameEnvCommand, TmpdirIsNotLookedAtOnWindows) {
    set_variable("TMP", std::nullopt);
    set_variable("TEMP", std::nullopt);
    set_variable("TMPDIR", (dir_ / "tmpdir").string());
    std::filesystem::current_path(dir_ / "cwd");
    char out[BRODIX1D_LIB_PATH_MAX];
    // Kept instead of asserted at once, so that the working directory is restored before a failure
    // can leave the test.
    const int rc = tempname_env(out, 1);
    std::filesystem::current_path(saved_cwd_);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::string(out).substr(0, in("cwd").size()), in("cwd"));
}
#endif

#if !defined(_WIN32)
// Environment names are looked up without regard to letter case, as on Windows.
TEST_F(TempnameEnvCommand, TmpInAnyLetterCase) {
    set_variable("TMP", std::nullopt);
    set_variable("TEMP", std::nullopt);
    set_variable("tmp", (dir_ / "tmp").string());
    char out[BRODIX1D_LIB_PATH_MAX];
    const int rc = tempname_env(out, 1);
    // The base class restores only the capitalised TMP and TEMP, so this separate POSIX variable
    // is removed here, before the assertion can leave the test.
    set_variable("tmp", std::nullopt);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::string(out).substr(0, in("tmp").size()), in("tmp"));
}
#endif

}  // namespace
}  // namespace brodix1d::testing
