// `lib` as a C host on 32-bit Windows meets it: found by GetProcAddress("lib") and called through a __stdcall
// pointer, every call (served or refused) must remove its 4-byte argument from the stack.
#include "stdcall_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "module_session.h"
#include "temp_dir.h"

namespace {

// Loads the module into the process for each test and sends its commands through the C host, so
// that every request is also a check of the stack. The fixture keeps the module handle and the
// function found by SetUp. The helper builds a request on its own stack, makes the call, fails the
// test if the stack pointer moved, and keeps the request's argument as the call left it. Apart
// from the refusals tested before it, a handshake with the module's own handle comes first in each
// test. The last test needs no module: it proves the measure on a callee of the other convention.
class StdcallHost : public ::testing::Test {
protected:
    void SetUp() override {
        module = stdcall_host_load(brodix1d::loader::default_module_path().c_str(), &lib);
        ASSERT_NE(module, nullptr) << "LoadLibrary or GetProcAddress(\"lib\") failed";
    }
    void TearDown() override {
        // TearDown also runs after the assertion in SetUp has failed, when there is nothing to
        // unload.
        if (module != nullptr) stdcall_host_unload(module);
    }

    // Calls lib(group, command, arg) from the C host and checks that the stack pointer is where it was.
    std::int32_t call(std::int32_t group, std::int32_t command, void *arg) {
        lib_request req{group, command, arg};
        // Starts at a value that fails the check below, so a measure that was never stored cannot
        // pass for 0.
        std::int32_t esp_change = 1;
        const std::int32_t result = stdcall_host_call(lib, &req, &esp_change);
        EXPECT_EQ(esp_change, 0) << "(" << group << ", " << command << ") left the stack pointer moved by "
                                 << esp_change << " bytes";
        // The request dies with this call, and a command may answer by replacing its argument, as
        // the info command does.
        last_arg = req.arg;
        return result;
    }

    lib_module_handle module = nullptr;
    lib_function lib = nullptr;
    void *last_arg = nullptr;
};

TEST_F(StdcallHost, RefusedCallsRemoveTheirArgument) {
    std::array<unsigned char, BRODIX1D_LIB_PATH_MAX> area{};
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, area.data()), -1);  // before the handshake
    lib_module_handle wrong = nullptr;
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &wrong), -1);
    lib_module_handle right = module;
    // Fatal on failure: the refusals below must come from the commands themselves, not from a
    // missing handshake.
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &right), 0);
    EXPECT_EQ(call(5, 1, area.data()), -1);  // outside the command table
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_SERVICE, 126, area.data()), -1);
    std::int32_t crc = 0;
    file_crc_args missing{"Z:\\no such folder\\no such file", 0, &crc};
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &missing), -1);
}

TEST_F(StdcallHost, ServedCallsRemoveTheirArgument) {
    lib_module_handle handle = module;
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &handle), 0);

    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr), 0);
    ASSERT_NE(last_arg, nullptr);
    const auto *info = static_cast<const unsigned char *>(last_arg);
    void *ctx_current = nullptr;
    // Four bytes fill the whole pointer because this host is 32-bit.
    std::memcpy(&ctx_current, info + 32, 4);  // the 4-byte pointer at offset 32
    EXPECT_NE(ctx_current, nullptr);

    std::array<char, BRODIX1D_LIB_PATH_MAX> path{};
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_MODULE_PATH, path.data()), 0);
    const std::string name(path.data());
    // "BRODIX1D.DLL" has 12 characters; a shorter path would make the unsigned subtraction below
    // wrap and substr throw.
    ASSERT_GE(name.size(), 12u);
    std::string file_name = name.substr(name.size() - 12);
    for (char &c : file_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(file_name, "BRODIX1D.DLL") << name;

    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const unsigned char iv[8] = {};
    // Fifteen characters and the terminating null make 16 bytes, two whole DES blocks; both
    // comparisons cover the null too.
    unsigned char buffer[16] = "sixteen bytes!!";
    des_args encrypt{buffer, 16, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT};
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &encrypt), 0);
    EXPECT_NE(std::memcmp(buffer, "sixteen bytes!!", 16), 0);
    des_args decrypt{buffer, 16, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT};
    ASSERT_EQ(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &decrypt), 0);
    EXPECT_EQ(std::memcmp(buffer, "sixteen bytes!!", 16), 0);

    brodix1d::testing::temp_dir dir;
    // Kept in a named string because crc_args holds only a pointer to its characters.
    const std::string file = dir.write("digits.txt", "123456789").string();
    std::int32_t crc = 0;
    file_crc_args crc_args{file.c_str(), 0, &crc};
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &crc_args), 0);

    const std::string folder = dir.path().string();
    std::array<char, BRODIX1D_LIB_PATH_MAX> out{};
    tempname_args temp{folder.c_str(), out.data(), 0};
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &temp), 0);
    // Nine characters cannot hold the folder, so the name came back without it. The length is
    // checked before the buffer is passed on again.
    EXPECT_EQ(std::strlen(out.data()), 9u);
    tempname_env_args temp_env{out.data(), 1};
    EXPECT_EQ(call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME_ENV, &temp_env), 0);
}

// The measure itself: a callee that leaves its argument behind is seen.
TEST(StdcallHostCheck, SeesACalleeThatLeavesItsArgument) {
    lib_request req{0, 0, nullptr};
    std::int32_t esp_change = 0;
    EXPECT_EQ(stdcall_host_call(stdcall_host_wrong_convention(), &req, &esp_change), 7);
    // From a stack pointer P before the push, the argument takes it to P - 4, and a callee that
    // leaves it there gives (P - 4) - P = -4.
    EXPECT_EQ(esp_change, -4);
}

}  // namespace
