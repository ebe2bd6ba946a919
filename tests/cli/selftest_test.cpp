// brodix selftest: every check passes on a module with all services, and the lines say what was checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix_cli::run_brodix;
using brodix_cli::service;

// The result of the check `name` in selftest's output: what follows the name and the padding after it.
std::string result_of(const std::string &out, const std::string &name) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "  ", 0) == 0) return line.substr(line.find_first_not_of(' ', name.size()));
    return "(no line for " + name + ")";
}

TEST(Selftest, ModuleChecksPassWhateverIsBuilt) {
    const auto r = run_brodix({"selftest"});
    EXPECT_EQ(result_of(r.out, "information block (0, 17)").rfind("OK", 0), 0u) << r.out;
    EXPECT_EQ(result_of(r.out, "module path (0, 2)").rfind("OK", 0), 0u) << r.out;
    EXPECT_EQ(brodix_cli::line_count(r.out), 19) << r.out;  // module line, 17 checks, summary
}

TEST(Selftest, ResultsStandInOneColumn) {
    // Every check line: the name, at least two spaces, the result; the results all start in the column after the
    // longest name and two spaces, failed ones included.
#if defined(_WIN32)
    constexpr bool kinds[] = {false};  // this program's own scratch files follow TMP there
#else
    constexpr bool kinds[] = {false, true};  // true: TMP names a missing folder, so (4, 128) fails
#endif
    for (const bool broken : kinds) {
        brodix1d::testing::temp_dir dir;
        brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());
        brodix_cli::scoped_env tmp("TMP", broken ? (dir / "missing").string() : dir.path().string());
        const auto r = run_brodix({"selftest"});
        std::istringstream lines(r.out);
        std::string line;
        std::getline(lines, line);  // the module line
        const std::regex check_line(R"(^(\S+( \S+)*) {2,}(OK|FAILED).*)");
        std::size_t longest = 0, column = 0;
        int checks = 0;
        while (std::getline(lines, line) && line.rfind("selftest:", 0) != 0) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, check_line)) << line;
            longest = std::max(longest, static_cast<std::size_t>(m.length(1)));
            if (checks++ == 0) column = static_cast<std::size_t>(m.position(3));
            EXPECT_EQ(static_cast<std::size_t>(m.position(3)), column) << r.out;
        }
        EXPECT_EQ(checks, 17) << r.out;
        EXPECT_EQ(column, longest + 2) << r.out;
    }
}

TEST(Selftest, AllChecksPass) {
    SKIP_UNLESS_BUILT(service::file_crc);
    SKIP_UNLESS_BUILT(service::cipher);
    SKIP_UNLESS_BUILT(service::tempname);
    const auto r = run_brodix({"selftest"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selftest: all checks OK"), std::string::npos) << r.out;
}

#if !defined(_WIN32)
TEST(Selftest, AFolderThatIsNotThereIsNamedWithItsVariableAndTheOtherChecksRun) {
    // TMP names a folder that does not exist: the temporary name of (4, 128) cannot be made, while brodix keeps
    // its own scratch file in TMPDIR and every other check passes.
    SKIP_UNLESS_BUILT(service::tempname);
    brodix1d::testing::temp_dir dir;
    const std::string missing = (dir / "missing").string();
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());
    brodix_cli::scoped_env tmp("TMP", missing);
    auto r = run_brodix({"selftest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(result_of(r.out, "tempname (4, 128)")
                  .rfind("FAILED: cannot make a temporary name in \"" + missing + "\" (named by TMP): ", 0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("A0004:0128 point 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selftest: 1 check(s) FAILED"), std::string::npos) << r.out;

    // brodix's own folder missing: the checks that need it say so, naming TMPDIR; the others still run.  (This
    // test program keeps a working TMPDIR for itself: only the child gets the missing one.)
    brodix_cli::scoped_env no_tmp("TMP", dir.path().string());
    r = brodix_cli::run_program({"/usr/bin/env", "TMPDIR=" + missing, brodix_cli::brodix_program(), "selftest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(brodix_cli::line_count(r.out), 19) << r.out;
    EXPECT_NE(r.out.find("no temporary folder: TMPDIR names \"" + missing + "\": No such file or directory"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(result_of(r.out, "des CBC decrypt message"), "OK") << r.out;
    EXPECT_NE(r.out.find("selftest: 10 check(s) FAILED"), std::string::npos) << r.out;
}
#endif

}  // namespace
