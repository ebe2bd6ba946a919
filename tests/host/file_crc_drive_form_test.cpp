// Command (4, 125) takes a file by its drive-form name, as the module hands names out: on POSIX systems through
// the module's drive table (C: the root, D: the folder that BRODIX1D_DRIVES names for these tests), on Windows
// as the system's own name.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "brodix1d.h"
#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

constexpr std::int32_t untouched = 0x5EED5EED;
constexpr std::int32_t digits_mode0 = 0x31C3;  // CRC-16/XMODEM of "123456789"
constexpr std::int32_t digits_mode3 = static_cast<std::int32_t>(0xBD06D8DAu);

class FileCrcDriveForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.load(loader::default_module_path())) << session_.error();
        ASSERT_TRUE(session_.handshake());
        ctx_ = session_.info()->ctx_current;
        ctx_->err_count = 0;
        for (auto &used : ctx_->err_used) used = 0;
        ctx_->err_enable = 1;
    }
    void TearDown() override { session_.unload(); }

    std::int32_t crc(const std::string &name, std::int8_t mode, std::int32_t *result) {
        file_crc_args args{};
        args.path = name.c_str();
        args.mode = mode;
        args.result = result;
        return session_.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args);
    }

    loader::module_session session_;
    diag_context *ctx_ = nullptr;
    temp_dir dir_;
};

std::string with_slashes(std::string s) {
    for (char &c : s)
        if (c == '\\') c = '/';
    return s;
}

TEST_F(FileCrcDriveForm, AFileOnDriveCByItsDriveForm) {
    dir_.write("digits", "123456789");
    const std::string name = drive_form(dir_.path()) + "\\digits";
    std::string lower = name;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    for (const std::string &n : {name, with_slashes(name), lower}) {
        std::int32_t result = untouched;
        EXPECT_EQ(crc(n, 0, &result), 0) << n;
        EXPECT_EQ(result, digits_mode0) << n;
        result = untouched;
        EXPECT_EQ(crc(n, 3, &result), 0) << n;
        EXPECT_EQ(result, digits_mode3) << n;
    }
    EXPECT_EQ(ctx_->err_count, 0);
}

TEST_F(FileCrcDriveForm, AFileOnAnotherDrive) {
    other_drive_dir other;
    if (!other.available()) GTEST_SKIP() << "no second drive";
    std::ofstream(other.host() / "digits", std::ios::binary) << "123456789";
    std::int32_t result = untouched;
    EXPECT_EQ(crc(other.name() + "\\digits", 0, &result), 0) << other.name();
    EXPECT_EQ(result, digits_mode0);
    EXPECT_EQ(ctx_->err_count, 0);
}

#if !defined(_WIN32)
// A letter that the table does not map is no drive: the open fails as for a missing file, and nothing is read
// from a file of that literal name in the working directory.
TEST_F(FileCrcDriveForm, ADriveThatIsNotPresentIsAnOpenFailure) {
    std::int32_t result = untouched;
    EXPECT_EQ(crc("Q:\\digits", 0, &result), -1);
    EXPECT_EQ(result, untouched);
    ASSERT_EQ(ctx_->err_count, 1);
    EXPECT_STREQ(ctx_->err_tag[0], "A0004:0125");
    const std::int32_t point = ctx_->err_point[0];  // packed: copied out before comparing
    EXPECT_EQ(point, 1);
}
#endif

}  // namespace
}  // namespace brodix1d::testing
