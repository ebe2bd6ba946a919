// A test fixture that puts back the working directory and the drive table after each test, and can set up a
// table of test drives (A, D and E in folders of a temporary folder) where the system lets drives be configured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "diag_probe.h"
#include "platform/drives.h"
#include "temp_dir.h"

namespace brodix1d::testing {

class drive_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_cwd_ = std::filesystem::current_path();
#if defined(_WIN32)
        // The directory the system remembers for the test folder's drive; the folder is gone after the test.
        drive_variable_[1] = dir_.path().string()[0];
        saved_drive_dir_.resize(32768);
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableA(drive_variable_, saved_drive_dir_.data(), 32768);
        had_drive_dir_ = n != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        saved_drive_dir_.resize(n);
#endif
        reset_diag();
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd_);
        platform::configure_drives(nullptr);
        std::error_code ec;
        if (!other_.empty()) std::filesystem::remove_all(other_, ec);
#if defined(_WIN32)
        SetEnvironmentVariableA(drive_variable_, had_drive_dir_ ? saved_drive_dir_.c_str() : nullptr);
#endif
    }

    // Drives A, D and E (no C) in folders a, d and e of the temporary folder, with the working directory in a.
    // False where the system's drives are its own.
    bool configure_ade() {
        for (const char *sub : {"a", "d", "e"}) std::filesystem::create_directories(dir_ / sub);
        const std::string spec =
            "A=" + (dir_ / "a").string() + ";c=;D=" + (dir_ / "d").string() + ";e=" + (dir_ / "e").string();
        if (!platform::configure_drives(spec.c_str())) return false;
        std::filesystem::current_path(dir_ / "a");
        return true;
    }

    // A new folder on a drive other than the temporary folder's, by the name the module knows it (drive form);
    // empty where there is no second drive.  On POSIX systems the second drive is D: in the temporary folder.
    std::string other_drive_folder() {
#if defined(_WIN32)
        const char own = dir_.path().string()[0];
        const DWORD present = GetLogicalDrives();
        for (int d = 25; d >= 0; --d) {
            const char root[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
            if ((present & (1UL << d)) == 0 || root[0] == own || GetDriveTypeA(root) != DRIVE_FIXED) continue;
            std::error_code ec;
            std::filesystem::path base = std::filesystem::path(root) / "tmp";
            if (!std::filesystem::is_directory(base, ec)) base = root;
            const auto p = base / dir_.path().filename();
            if (!std::filesystem::create_directory(p, ec)) continue;
            other_ = p;
            return p.string();
        }
        return {};
#else
        std::filesystem::create_directories(dir_ / "d" / "other");
        if (!platform::configure_drives(("D=" + (dir_ / "d").string()).c_str())) return {};
        return "D:\\other";
#endif
    }

    temp_dir dir_;
    std::filesystem::path other_;
    std::filesystem::path saved_cwd_;
#if defined(_WIN32)
    char drive_variable_[4] = "=C:";
    std::string saved_drive_dir_;
    bool had_drive_dir_ = false;
#endif
};

#define BRODIX_REQUIRE_TEST_DRIVES()                                                       \
    do {                                                                                   \
        if (!configure_ade()) GTEST_SKIP() << "this system's drives cannot be configured"; \
    } while (0)

}  // namespace brodix1d::testing
