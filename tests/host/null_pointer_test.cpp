// A host that passes a null pointer gets -1 and a recorded error, never a crash, and nothing is written.  Each
// case runs in a process of its own (a death test that must end normally), so that a crash fails only its case.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host_module.h"
#include "temp_dir.h"

namespace brodix1d::host_test {
namespace {

// Everything a case may point at, each filled with a marker so that any write shows.
struct case_data {
    std::array<std::uint8_t, 16> buffer;
    std::array<std::uint8_t, 8> key;
    std::array<std::uint8_t, 8> iv;
    std::int32_t result;
    std::array<char, BRODIX1D_LIB_PATH_MAX> out;
    std::string file;  // a readable file
    des_args des;
    file_crc_args crc;
    tempname_args temp;
    tempname_env_args env;

    // The records hold pointers into this same object, so a copy of it still points at the
    // original's arrays. check_case compares only a copy's plain values, such as buffer and
    // result.
    case_data() {
        buffer.fill(0xA5);
        // Each byte has an odd number of one bits, as DES key parity asks: 0x23 has three, 0xEF
        // seven.
        key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        iv.fill(0x5A);
        result = 0x11223344;
        out.fill('\x7F');
        // A complete request for two blocks of 8 bytes, with every pointer set. A case then
        // changes just the fields it is about.
        des = des_args{buffer.data(), 16, key.data(), iv.data(), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT};
        // The path stays null because file is filled in only after construction. The case without
        // a path uses the record as it is; the case without a result sets the path itself.
        crc = file_crc_args{nullptr, 3, &result};
        temp = tempname_args{nullptr, out.data(), 0};
        env = tempname_env_args{out.data(), 0};
    }
};

using error_list = std::vector<std::pair<std::string, std::int32_t>>;

struct null_case {
    const char *name;
    std::int32_t group;
    std::int32_t command;
    // A lambda without captures converts to this plain pointer. What it returns is null or points
    // into its argument, so that object must outlive the call.
    void *(*arg)(case_data &);  // the request's arg, after changing the records as the case asks
    std::int32_t result;
    // The whole list is compared, so an additional, absent or reordered entry fails. One failure
    // can leave several: the temporary name without a folder expects four, ending with A0004:0127
    // point 2.
    error_list errors;            // what the current context holds afterwards, in order
    // Rows that leave this out demand an unchanged buffer, even when the call returns 0.
    bool buffer_written = false;  // the DES buffer is ciphered (a case that is not refused)
};

const null_case cases[] = {
    // The records themselves.
    {"handshake, no arg",
     0,
     BRODIX1D_LIB_CMD_HANDSHAKE,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0000:0001", 1}}},
    {"module path, no buffer",
     0,
     BRODIX1D_LIB_CMD_MODULE_PATH,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0000:0002", 1}}},
    {"cipher, no record",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0000:32768", 1}}},
    {"file checksum, no record",
     4,
     BRODIX1D_LIB_CMD_FILE_CRC,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0004:0125", 3}}},
    {"temporary name, no record",
     4,
     BRODIX1D_LIB_CMD_TEMPNAME,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0004:0127", 8}}},
    {"temporary name from TMP, no record",
     4,
     BRODIX1D_LIB_CMD_TEMPNAME_ENV,
     [](case_data &) -> void * { return nullptr; },
     -1,
     {{"A0004:0128", 3}}},
    // (0, 17) does not read its arg.
    {"information block, no arg", 0, BRODIX1D_LIB_CMD_INFO, [](case_data &) -> void * { return nullptr; }, 0, {}},

    // The cipher's fields.
    {"cipher, no key",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.key = nullptr;
         return &d.des;
     },
     -1,
     {{"A0000:32768", 2}}},
    {"cipher, no key in parity mode",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.key = nullptr;
         // Parity mode needs neither buffer nor IV, but a null key is still refused, at the same
         // point 2 as in ECB.
         d.des.mode = BRODIX1D_DES_MODE_PARITY;
         return &d.des;
     },
     -1,
     {{"A0000:32768", 2}}},
    {"cipher, no buffer for two blocks",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         return &d.des;
     },
     -1,
     {{"A0000:32768", 3}}},
    {"cipher, no buffer for one CBC block",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         d.des.length = 8;
         d.des.mode = BRODIX1D_DES_MODE_CBC;
         d.des.direction = BRODIX1D_DES_DECRYPT;
         return &d.des;
     },
     -1,
     {{"A0000:32768", 3}}},
    {"cipher, no IV in CBC",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.iv = nullptr;
         d.des.mode = BRODIX1D_DES_MODE_CBC;
         return &d.des;
     },
     -1,
     {{"A0000:32768", 4}}},
    // Pointers that the cipher does not read are not refused.
    {"cipher, no IV in ECB",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.iv = nullptr;
         return &d.des;
     },
     0,
     {},
     true},
    {"cipher, no IV in parity mode",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.iv = nullptr;
         d.des.mode = BRODIX1D_DES_MODE_PARITY;
         return &d.des;
     },
     0,
     {}},
    {"cipher, no buffer and no whole block",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         // 7 / 8 gives no whole block, so neither the buffer nor the IV is needed, though one
         // block of CBC would need both.
         d.des.length = 7;
         d.des.iv = nullptr;
         d.des.mode = BRODIX1D_DES_MODE_CBC;
         return &d.des;
     },
     0,
     {}},
    {"cipher, no buffer and a negative length",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         // A negative length must count as no blocks. Taken as unsigned, -16 would become a huge
         // length and the null buffer would be reached.
         d.des.length = -16;
         return &d.des;
     },
     0,
     {}},
    {"cipher, no buffer in parity mode",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         d.des.mode = BRODIX1D_DES_MODE_PARITY;
         return &d.des;
     },
     0,
     {}},
    {"cipher, no buffer in CBC with a direction that leaves it",
     0,
     BRODIX1D_LIB_CMD_CIPHER,
     [](case_data &d) -> void * {
         d.des.buffer = nullptr;
         d.des.iv = nullptr;
         d.des.mode = BRODIX1D_DES_MODE_CBC;
         // Length and mode alone would call for both pointers; with 5 as the direction the call
         // must still return 0 and record nothing.
         d.des.direction = 5;
         return &d.des;
     },
     0,
     {}},

    // The file checksum's fields.
    {"file checksum, no result",
     4,
     BRODIX1D_LIB_CMD_FILE_CRC,
     [](case_data &d) -> void * {
         d.crc.path = d.file.c_str();
         d.crc.result = nullptr;
         return &d.crc;
     },
     -1,
     {{"A0004:0125", 4}}},
    {"file checksum, no path",
     4,
     BRODIX1D_LIB_CMD_FILE_CRC,
     [](case_data &d) -> void * { return &d.crc; },
     -1,
     {{"A0004:0125", 1}}},

    // The temporary-name records.
    {"temporary name, no out",
     4,
     BRODIX1D_LIB_CMD_TEMPNAME,
     [](case_data &d) -> void * {
         d.temp.dir = ".";
         d.temp.out = nullptr;
         return &d.temp;
     },
     -1,
     {{"A0004:0127", 9}}},
    {"temporary name, no folder",
     4,
     BRODIX1D_LIB_CMD_TEMPNAME,
     [](case_data &d) -> void * { return &d.temp; },
     -1,
     {{"A0003:0038", 1}, {"A0004:0131", 1}, {"A0004:0132", 1}, {"A0004:0127", 2}}},
    {"temporary name from TMP, no out",
     4,
     BRODIX1D_LIB_CMD_TEMPNAME_ENV,
     [](case_data &d) -> void * {
         d.env.out = nullptr;
         return &d.env;
     },
     -1,
     {{"A0004:0128", 4}}},
};

// The differences between what the case left and what it should have, one line each; empty when none.
std::string check_case(const null_case &c, lib_function lib, diag_context *ctx, const std::string &file) {
    case_data d;
    d.file = file;
    const case_data before = d;
    void *arg = c.arg(d);
    lib_request req{c.group, c.command, arg};
    const std::int32_t got = lib(&req);

    std::ostringstream diff;
    if (got != c.result) diff << "result " << got << ", expected " << c.result << "\n";
    error_list recorded;
    // A context has five error slots, so the index stops there whatever err_count says.
    for (int i = 0; i < ctx->err_count && i < 5; ++i)
        recorded.emplace_back(tag_text(reinterpret_cast<const unsigned char *>(ctx->err_tag[i])),
                              static_cast<std::int32_t>(ctx->err_point[i]));  // packed: copied, not bound
    if (recorded != c.errors) {
        diff << "recorded:";
        for (const auto &[tag, point] : recorded) diff << " " << tag << " point " << point;
        diff << "; expected:";
        for (const auto &[tag, point] : c.errors) diff << " " << tag << " point " << point;
        diff << "\n";
    }
    // A mismatch is reported either way. ECB without an IV changes the buffer and expects that, so
    // true meets true; a refused case that changed it gives true against false.
    if ((d.buffer != before.buffer) != c.buffer_written)
        diff << (c.buffer_written ? "the buffer was not ciphered\n" : "the buffer was written\n");
    if (d.key != before.key || d.iv != before.iv) diff << "the key or the IV was written\n";
    if (d.result != before.result) diff << "the result variable was written\n";
    if (d.out != before.out) diff << "the output buffer was written\n";
    return diff.str();
}

using NullPointers = host_module;

// The module is opened and the file written before a child runs its case. The child reports
// through its exit code and stderr, since the parent does not see its changes to memory.
TEST_F(NullPointers, AreRefusedWithARecordedErrorWhereTheyWouldBeReadAndNeverCrash) {
    ASSERT_TRUE(module.handshake());
    lib_info *info = module.info();
    ASSERT_NE(info, nullptr);
    diag_context *ctx = info->ctx_current;
    testing::temp_dir dir;
    const std::string file = dir.write("digits.txt", "123456789").string();
    const lib_function lib = module.function();
    for (const null_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The child starts from this zero, so check_case sees just its own case's errors. Old tags
        // in the slots do no harm, since reading stops at err_count.
        ctx->err_count = 0;
        // Only exit code 0 passes, so a crash fails the case; the empty pattern accepts any stderr
        // text. _Exit skips destructors, which keeps the child from removing the temporary folder
        // that later cases use, and the explicit flush is there because _Exit need not flush
        // streams.
        EXPECT_EXIT(
            {
                const std::string diff = check_case(c, lib, ctx, file);
                std::fputs(diff.c_str(), stderr);
                std::fflush(stderr);
                std::_Exit(diff.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The error count is not zeroed first, so an err_count of 1 also shows that opening the module
// recorded nothing in the current context.
TEST_F(NullPointers, ANullRequestIsRefusedAndRecorded) {
    ASSERT_TRUE(module.handshake());
    lib_info *info = module.info();
    ASSERT_NE(info, nullptr);
    diag_context *ctx = info->ctx_current;
    const lib_function lib = module.function();
    // The verdict is one boolean, so a failure shows only as exit code 1. The first tag is read
    // only once the count is known to be 1.
    EXPECT_EXIT(
        {
            const bool ok = lib(nullptr) == -1 && ctx->err_count == 1 &&
                            tag_text(reinterpret_cast<const unsigned char *>(ctx->err_tag[0])) == "A0000:0000" &&
                            ctx->err_point[0] == 1;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brodix1d::host_test
