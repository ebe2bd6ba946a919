// What the host-level tests share: a module loaded afresh for each test, and the information block and the
// contexts read by byte offset, as a host that knows only the documented layout reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "module_session.h"

namespace brodix1d::host_test {

// Byte offsets of the information block.  ctx_current is pointer-sized, so info_text moves on 64-bit targets.
inline constexpr std::size_t info_ctx_index = 28;
inline constexpr std::size_t info_ctx_current = 32;
inline constexpr std::size_t info_text = 32 + sizeof(void *);

// Byte offsets of one context, and the spacing of the five.
inline constexpr std::size_t ctx_tag = 0;
inline constexpr std::size_t ctx_err_point = 21;
inline constexpr std::size_t ctx_err_tag = 41;
inline constexpr std::size_t ctx_err_used = 146;
inline constexpr std::size_t ctx_err_count = 151;
inline constexpr std::size_t ctx_err_enable = 236;
inline constexpr std::size_t ctx_trace_enable = 237;
inline constexpr std::size_t ctx_size = 238;
inline constexpr int ctx_count = 5;
inline constexpr std::size_t tag_size = 21;

inline std::int32_t read32(const unsigned char *p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline unsigned char *read_pointer(const unsigned char *p) {
    unsigned char *v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void write_pointer(unsigned char *p, const void *v) { std::memcpy(p, &v, sizeof v); }

// The text of a 21-byte tag field (up to its NUL, never past the field).
inline std::string tag_text(const unsigned char *field) {
    const void *nul = std::memchr(field, 0, tag_size);
    const std::size_t n =
        nul == nullptr ? tag_size : static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - field);
    return std::string(reinterpret_cast<const char *>(field), n);
}

// Loads the module beside the test program for one test and unloads it afterwards, so that each test meets the
// module in the state it has right after loading.
class host_module : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.load(loader::default_module_path())) << module.error(); }
    void TearDown() override { module.unload(); }

    std::int32_t call(std::int32_t group, std::int32_t command, void *arg) { return module.call(group, command, arg); }

    // Opens the module and returns the information block by (0, 17).
    unsigned char *open_and_get_info() {
        if (!module.handshake()) {
            ADD_FAILURE() << "the handshake was refused";
            return nullptr;
        }
        lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
        if (module.function()(&req) != 0) {
            ADD_FAILURE() << "(0, 17) was refused after the handshake";
            return nullptr;
        }
        return static_cast<unsigned char *>(req.arg);
    }

    // Context k, found from ctx_current as a host finds it: 238 * (k - ctx_index) bytes on.
    static unsigned char *context(const unsigned char *info, int k) {
        const int index = static_cast<std::int8_t>(info[info_ctx_index]);
        return read_pointer(info + info_ctx_current) + static_cast<std::ptrdiff_t>(ctx_size) * (k - index);
    }

    // A copy of all five contexts, for comparing before and after.
    static std::vector<unsigned char> snapshot(const unsigned char *info) {
        const unsigned char *first = context(info, 0);
        return std::vector<unsigned char>(first, first + ctx_size * ctx_count);
    }

    loader::module_session module;
};

}  // namespace brodix1d::host_test
