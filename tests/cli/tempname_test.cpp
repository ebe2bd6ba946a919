// brodix tempname end to end: bare and full names, the TMP folder, a folder that does not exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::service;

std::string first_line(const std::string &text) { return text.substr(0, text.find_first_of("\r\n")); }

bool is_temp_name(const std::string &name) { return name.size() == 9 && name.rfind("TMX", 0) == 0 && name[5] == '.'; }

TEST(Tempname, BareNameInAFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const auto r = run_brodix({"tempname", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string name = first_line(r.out);
    EXPECT_TRUE(is_temp_name(name)) << name;
    EXPECT_FALSE(fs::exists(dir / name));
}

TEST(Tempname, FullNameIsAPathOfThisSystemInTheFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const auto r = run_brodix({"tempname", "--full", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path shown = first_line(r.out);
    EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
    EXPECT_TRUE(fs::equivalent(shown.parent_path(), dir.path())) << shown;
}

TEST(Tempname, WithoutAFolderTheTmpFolderIsUsed) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_env tmp("TMP", dir.path().string());
    const auto r = run_brodix({"tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path shown = first_line(r.out);
    EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
    EXPECT_TRUE(fs::equivalent(shown.parent_path(), dir.path())) << shown;
}

TEST(Tempname, AFolderThatDoesNotExistIsExplained) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string missing = (dir / "missing").string();
    const auto r = run_brodix({"tempname", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot make a temporary name in " + missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A0004:0127 point 3 (tempname: the target directory cannot be entered)"), std::string::npos)
        << r.err;
}

}  // namespace

#if !defined(_WIN32)
namespace {

TEST(Tempname, FullNameOnAnotherDriveIsShownAsAHostPath) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    fs::create_directory(dir / "sub");
    const std::string root = fs::canonical(dir.path()).string();
    brodix_cli::scoped_env drives("BRODIX1D_DRIVES", "D=" + root);
    const auto r = run_brodix({"tempname", "--full", root + "/sub"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path shown = first_line(r.out);
    EXPECT_EQ(shown.parent_path().string(), root + "/sub") << r.out;
    EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
}

}  // namespace
#endif
