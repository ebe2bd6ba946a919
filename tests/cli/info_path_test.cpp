// brodix info and brodix path: the information block, the context in words, the module's own file.
#include <gtest/gtest.h>

#include <filesystem>

#include "module_session.h"
#include "run_brodix.h"
#include "temp_dir.h"

namespace {

using brodix_cli::run_brodix;

TEST(Info, ShowsTheBlockAndTheFreshContext) {
    const auto r = run_brodix({"info"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *line : {"info_words:   1 5 1 3 1 4 0\n", "ctx_index:    0 ", "error recording (err_enable):  on\n",
                             "function tags (trace_enable):  off\n", "last function tag:             none\n",
                             "errors recorded (err_count):   0\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(Info, TraceSwitchesFunctionTagsOn) {
    const auto r = run_brodix({"--trace", "info"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("function tags (trace_enable):  on"), std::string::npos) << r.out;
    const auto plain = run_brodix({"info"});
    EXPECT_NE(plain.out.find("function tags (trace_enable):  off"), std::string::npos) << plain.out;
}

TEST(Path, NamesTheModuleThatIsLoaded) {
    const auto r = run_brodix({"path"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(brodix_cli::line_count(r.out), 1) << r.out;
    const std::string answer = r.out.substr(0, r.out.find_first_of("\r\n"));
    EXPECT_TRUE(std::filesystem::equivalent(answer, brodix1d::loader::default_module_path())) << answer;
}

TEST(Path, AnotherModuleFileIsNamedByItsOwnPath) {
    // A copy of the module loaded with --module names the copy, not the original.
    namespace fs = std::filesystem;
    const fs::path original = brodix1d::loader::default_module_path();
    brodix1d::testing::temp_dir dir;
    const fs::path copy = dir / ("copy-" + original.filename().string());
    fs::copy_file(original, copy);
    const auto r = run_brodix({"--module", copy.string(), "path"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(r.out.substr(0, r.out.find_first_of("\r\n")), copy)) << r.out;
}

// --module names a file: a bare name is the file in the current folder, never one that the system's library
// search would find elsewhere.
TEST(Path, ABareModuleNameIsAFileInTheCurrentFolder) {
    namespace fs = std::filesystem;
    const fs::path original = brodix1d::loader::default_module_path();
    brodix1d::testing::temp_dir dir;
    const fs::path copy = dir / ("renamed-" + original.filename().string());
    fs::copy_file(original, copy);
    // A name the library search would find (the module's own name, its folder on the search path): not in this
    // folder, so not loaded.
    brodix_cli::scoped_env search("LD_LIBRARY_PATH", original.parent_path().string());
    brodix_cli::scoped_cwd here(dir.path());
    auto r = run_brodix({"--module", original.filename().string(), "path"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot load"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((dir.path() / original.filename()).string()), std::string::npos) << r.err;
    r = run_brodix({"--module", copy.filename().string(), "path"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(r.out.substr(0, r.out.find_first_of("\r\n")), copy)) << r.out;
}

#if !defined(_WIN32)
// A brodix without a module beside it or in an installation's library folder names both places that it looked
// at, the ones its help names, and how to name another.
TEST(Path, WithoutAModuleEveryPlaceLookedAtIsNamed) {
    namespace fs = std::filesystem;
    brodix1d::testing::temp_dir dir;
    fs::create_directory(dir / "bin");
    const fs::path program = dir / "bin" / "brodix";
    fs::copy_file(brodix_cli::brodix_program(), program);
    const auto r = brodix_cli::run_program({program.string(), "path"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
    const std::string module = brodix1d::loader::module_file_name();
    const std::string beside = (dir / "bin" / module).string();
    const std::string installed = (dir / "lib").string() + "/";
    EXPECT_NE(r.err.find("cannot load the module: it is not at " + beside + " nor " + installed), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(module + " (name it with --module PATH)"), std::string::npos) << r.err;
}
#endif

}  // namespace
