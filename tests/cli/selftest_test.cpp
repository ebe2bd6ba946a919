// brodix selftest: every check passes on a module with all services, and the lines say what was checked.
#include <gtest/gtest.h>

#include "run_brodix.h"
#include "service_probe.h"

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

TEST(Selftest, AMissingServiceIsADifference) {
    if (brodix_cli::service_built(service::file_crc) && brodix_cli::service_built(service::cipher) &&
        brodix_cli::service_built(service::tempname))
        GTEST_SKIP() << "every service is built: nothing is missing";
    const auto r = run_brodix({"selftest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FAILED"), std::string::npos) << r.out;
}

}  // namespace
