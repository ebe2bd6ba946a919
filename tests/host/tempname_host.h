// What the host-level tests of the temporary-name commands share: a loaded and opened module, the current
// diagnostic context read and reset through the information block, the environment variables TMP and TEMP put
// back after each test, and the working directory checked and put back.
//
// On POSIX systems the module is loaded with a drive table of its own: C: is the root, and D: a temporary folder
// named in BRODIX1D_DRIVES before the first load.  On Windows the drives are the system's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "drive_form.h"
#include "module_session.h"
#include "temp_dir.h"

namespace brodix1d::testing {

using error_list = std::vector<std::pair<std::string, int>>;

inline std::optional<std::string> get_variable(const char *name) {
#if defined(_WIN32)
    char buf[32768];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string(buf, n);
#else
    const char *v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
#endif
}

inline void set_variable(const char *name, const std::optional<std::string> &value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

// A folder on a drive other than the temporary folder's, and the name the module knows it by; skipped where the
// system has no second drive.
class other_drive_dir {
public:
    other_drive_dir();
    ~other_drive_dir();
    bool available() const { return !host_.empty(); }
    const std::filesystem::path &host() const { return host_; }
    const std::string &name() const { return name_; }

private:
    std::filesystem::path host_;
    std::string name_;
};

class tempname_host : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = std::filesystem::current_path();
        saved_tmp_ = get_variable("TMP");
        saved_temp_ = get_variable("TEMP");
#if defined(_WIN32)
        // Changing directory through the C runtime remembers the directory for its drive in "=X:"; the test's
        // folders are gone after it, so the drive's remembered directory is put back.
        drive_variable_ = std::string("=") + dir_.path().string()[0] + ":";
        saved_drive_dir_ = get_variable(drive_variable_.c_str());
#endif
        ASSERT_TRUE(session_.load(loader::default_module_path())) << session_.error();
        ASSERT_TRUE(session_.handshake());
        info_ = session_.info();
        ASSERT_NE(info_, nullptr);
        reset_diag();
    }

    void TearDown() override {
        if (HasFailure()) {
            std::string text = "errors recorded:";
            for (const auto &[tag, point] : errors()) text += " " + tag + " point " + std::to_string(point);
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        EXPECT_EQ(std::filesystem::current_path(), saved_cwd_) << "the working directory moved";
        std::filesystem::current_path(saved_cwd_);
        set_variable("TMP", saved_tmp_);
        set_variable("TEMP", saved_temp_);
#if defined(_WIN32)
        set_variable(drive_variable_.c_str(), saved_drive_dir_);
#endif
        session_.unload();
    }

    // err_count freezes after five errors, so every case starts from an empty context.
    void reset_diag() {
        diag_context *c = info_->ctx_current;
        for (int i = 0; i < 5; ++i) {
            c->err_point[i] = 0;
            c->err_tag[i][0] = '\0';
            c->err_used[i] = 0;
        }
        c->err_count = 0;
        c->err_enable = 1;
        c->trace_enable = 1;
    }

    error_list errors() const {
        const diag_context *c = info_->ctx_current;
        error_list out;
        for (int i = 0; i < c->err_count && i < 5; ++i) {
            EXPECT_EQ(c->err_used[i], 1);
            out.emplace_back(c->err_tag[i], static_cast<int>(c->err_point[i]));  // packed: copied, not bound
        }
        return out;
    }

    std::int32_t tempname(const std::string &dir, char *out, std::int8_t full) {
        tempname_args a{dir.c_str(), out, full};
        return session_.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &a);
    }

    std::int32_t tempname_env(char *out, std::int8_t full) {
        tempname_env_args a{out, full};
        return session_.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME_ENV, &a);
    }

    // Checks the shape of a bare name: TMX, two characters, a dot, three more; each of them 0 to 9 or a to v.
    static void expect_bare_name(const std::string &name) {
        ASSERT_EQ(name.size(), 9u) << name;
        EXPECT_EQ(name.substr(0, 3), "TMX") << name;
        EXPECT_EQ(name[5], '.') << name;
        for (int k : {3, 4, 6, 7, 8})
            EXPECT_TRUE((name[k] >= '0' && name[k] <= '9') || (name[k] >= 'a' && name[k] <= 'v')) << name;
    }

    loader::module_session session_;
    lib_info *info_ = nullptr;
    temp_dir dir_;
    std::filesystem::path saved_cwd_;
    std::optional<std::string> saved_tmp_;
    std::optional<std::string> saved_temp_;
    std::string drive_variable_;
    std::optional<std::string> saved_drive_dir_;
};

}  // namespace brodix1d::testing
