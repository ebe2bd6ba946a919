// brodix tempname end to end: bare and full names, the TMP and TMPDIR folders, a folder that does not exist,
// and files created with --create, also by two processes at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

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
    const auto r = run_brodix({"tempname", "--bare", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string name = first_line(r.out);
    EXPECT_TRUE(is_temp_name(name)) << name;
    EXPECT_FALSE(fs::exists(dir / name));
}

// `f=$(brodix tempname DIR); echo x > "$f"` writes into DIR from any folder: the full path is the default.
TEST(Tempname, FullNameIsAPathOfThisSystemInTheFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    temp_dir elsewhere;
    brodix_cli::scoped_cwd here(elsewhere.path());
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"tempname", dir.path().string()}, {"tempname", "--full", dir.path().string()}}) {
        const auto r = run_brodix(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path shown = first_line(r.out);
        EXPECT_TRUE(shown.is_absolute()) << shown;
        EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
        EXPECT_TRUE(fs::equivalent(shown.parent_path(), dir.path())) << shown;
    }
    EXPECT_EQ(run_brodix({"tempname", "--full", "--bare", dir.path().string()}).status, 2);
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

// The module's recorded error and the system's reason, on one line.
TEST(Tempname, AFolderThatDoesNotExistIsExplained) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string missing = (dir / "missing").string();
    const std::string file = dir.write("file", "x").string();
    const struct {
        std::string folder;
        const char *reason;
    } cases[] = {{missing, "No such file or directory"}, {file, "Not a directory"}};
    for (const auto &c : cases) {
        for (const bool create : {false, true}) {
            const auto r = run_brodix(create ? std::vector<std::string>{"tempname", "--create", c.folder}
                                             : std::vector<std::string>{"tempname", c.folder});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
            EXPECT_NE(r.err.find("cannot make a temporary name in " + c.folder + ": " + c.reason), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("A0004:0127 point 3"), std::string::npos) << r.err;
        }
    }
}

TEST(Tempname, CreateMakesTheFileAndPrintsItsName) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    auto r = run_brodix({"tempname", "--create", "--bare", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bare = first_line(r.out);
    EXPECT_TRUE(is_temp_name(bare)) << bare;
    ASSERT_TRUE(fs::is_regular_file(dir / bare));
    EXPECT_EQ(fs::file_size(dir / bare), 0u);
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(dir / bare).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    r = run_brodix({"tempname", "--create", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path full = first_line(r.out);
    EXPECT_TRUE(fs::equivalent(full.parent_path(), dir.path())) << full;
    EXPECT_NE(full.filename().string(), bare);
    EXPECT_TRUE(fs::is_regular_file(full));
}

// Two processes at once, round after round: each gets a file of its own, as with mktemp.
TEST(Tempname, CreateFromTwoProcessesAtOnce) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    std::set<std::string> names;
    constexpr int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        brodix_cli::run_result results[2];
        std::thread other([&] { results[1] = run_brodix({"tempname", "--create", "--bare", dir.path().string()}); });
        results[0] = run_brodix({"tempname", "--create", "--bare", dir.path().string()});
        other.join();
        for (const auto &r : results) {
            ASSERT_EQ(r.status, 0) << r.err;
            names.insert(first_line(r.out));
        }
    }
    EXPECT_EQ(names.size(), 2u * rounds);
    std::size_t files = 0;
    for (const auto &e : fs::directory_iterator(dir.path())) files += names.count(e.path().filename().string());
    EXPECT_EQ(files, 2u * rounds);
}

TEST(Tempname, CreateInAFolderThatDoesNotExistFails) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const auto r = run_brodix({"tempname", "--create", (dir / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace

#if !defined(_WIN32)
namespace {

// TMPDIR, the variable of POSIX users, is looked at after TMP and TEMP.
TEST(Tempname, WithoutTmpAndTempTheTmpdirFolderIsUsed) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", std::nullopt);
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());
    const auto r = run_brodix({"tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(fs::path(first_line(r.out)).parent_path(), dir.path())) << r.out;
}

// An empty TMPDIR counts as unset, as for the shells and mktemp: the name is made in the current folder.
TEST(Tempname, AnEmptyTmpdirCountsAsUnset) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_cwd here(dir.path());
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", std::nullopt);
    // Only the child gets the empty TMPDIR: this test program keeps using its own for its scratch files.
    const auto r =
        brodix_cli::run_program({"/usr/bin/env", "TMPDIR=", brodix_cli::brodix_program(), "tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(fs::path(first_line(r.out)).parent_path(), dir.path())) << r.out;
}

// A created file whose name cannot be printed would be left behind with nobody knowing of it: it is removed again
// and the command fails.
TEST(Tempname, ACreatedFileWhoseNameCannotBePrintedIsRemoved) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    for (const bool full : {false, true}) {
        std::vector<std::string> args{"tempname", "--create", dir.path().string()};
        if (full) args.insert(args.begin() + 1, "--full");
        const auto r = run_brodix(args, {}, {"", "/dev/full"});
        EXPECT_EQ(r.status, 1) << full;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.path())) << full;
    }
}

TEST(Tempname, AFailureNamesTheVariableThatNamedTheFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string missing = (dir / "missing").string();
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());  // for this test program's own scratch files
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", missing);
    const auto r = run_brodix({"tempname"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("cannot make a temporary name in \"" + missing + "\" (named by TEMP): No such file or directory"),
        std::string::npos)
        << r.err;
}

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
