// brodix selftest: every check passes on a module with all services, and the lines say what was checked.
#include <gtest/gtest.h>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix_cli::run_brodix;
using brodix_cli::service;

TEST(Selftest, ModuleChecksPassWhateverIsBuilt) {
    const auto r = run_brodix({"selftest"});
    EXPECT_NE(r.out.find("information block (0, 17)          OK"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("module path (0, 2)                 OK"), std::string::npos) << r.out;
    EXPECT_EQ(brodix_cli::line_count(r.out), 19) << r.out;  // module line, 17 checks, summary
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
    EXPECT_NE(r.out.find("tempname (4, 128)                  FAILED: cannot make a temporary name in \"" + missing +
                         "\" (named by TMP): "),
              std::string::npos)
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
    EXPECT_NE(r.out.find("des CBC decrypt message            OK"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selftest: 10 check(s) FAILED"), std::string::npos) << r.out;
}
#endif

}  // namespace
