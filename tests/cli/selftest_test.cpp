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
TEST(Selftest, ADifferenceIsShownAndMakesTheStatusNonZero) {
    // TMP names a folder that does not exist: the temporary name in the TMP/TEMP folder cannot be made, while
    // brodix keeps its own scratch file in TMPDIR.
    SKIP_UNLESS_BUILT(service::tempname);
    brodix1d::testing::temp_dir dir;
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());
    brodix_cli::scoped_env tmp("TMP", (dir / "missing").string());
    const auto r = run_brodix({"selftest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tempname (4, 128)                  FAILED: cannot make a temporary name in the TMP/TEMP "
                         "folder: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("A0004:0128 point 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selftest: 1 check(s) FAILED"), std::string::npos) << r.out;
}
#endif

}  // namespace
