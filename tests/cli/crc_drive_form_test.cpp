// brodix crc takes a file by its drive-form name, as the module's drive table maps it (C: is the root on POSIX
// systems; on Windows the name is the system's own).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drive_form.h"
#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix1d::testing::drive_form;
using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::service;

TEST(CrcDriveForm, ChecksumsTheFileTheDriveFormNames) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string name = drive_form(dir.write("digits", "123456789"));
    const auto r = run_brodix({"crc", "--mode", "3", "--value", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BD06D8DA\n");
}

#if !defined(_WIN32)
TEST(CrcDriveForm, ADriveThatIsNotMappedIsAMissingFile) {
    SKIP_UNLESS_BUILT(service::file_crc);
    const auto r = run_brodix({"crc", "Q:\\digits"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}
#endif

}  // namespace
