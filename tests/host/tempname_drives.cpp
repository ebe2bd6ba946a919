// The second drive of the host-level tests.  On POSIX systems the module's drive D: is a folder that this file
// creates and names in BRODIX1D_DRIVES before any test loads the module; on Windows it is a present drive other
// than the one of the temporary folder.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

#if !defined(_WIN32)
class drive_d_environment : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("brodix1d-drive-d-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_);
        setenv("BRODIX1D_DRIVES", ("D=" + root_.string()).c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    static std::filesystem::path root_;
};
std::filesystem::path drive_d_environment::root_;

[[maybe_unused]] ::testing::Environment *const g_drive_d = ::testing::AddGlobalTestEnvironment(new drive_d_environment);
#endif

std::string unique_folder_name() { return "brodix1d-other-" + std::to_string(std::random_device{}()); }

}  // namespace

other_drive_dir::other_drive_dir() {
#if defined(_WIN32)
    const std::string temp = std::filesystem::temp_directory_path().string();
    const DWORD present = GetLogicalDrives();
    for (int d = 25; d >= 0; --d) {
        const char letter = static_cast<char>('A' + d);
        const char root[4] = {letter, ':', '\\', '\0'};
        if ((present & (1UL << d)) == 0 || letter == temp[0] || GetDriveTypeA(root) != DRIVE_FIXED) continue;
        std::filesystem::path base = std::filesystem::path(root) / "tmp";
        std::error_code ec;
        if (!std::filesystem::is_directory(base, ec)) base = root;
        const auto p = base / unique_folder_name();
        if (!std::filesystem::create_directory(p, ec)) continue;
        host_ = p;
        name_ = p.string();
        return;
    }
#else
    host_ = drive_d_environment::root_ / unique_folder_name();
    std::filesystem::create_directories(host_);
    name_ = "D:\\" + host_.filename().string();
#endif
}

other_drive_dir::~other_drive_dir() {
    std::error_code ec;
    if (!host_.empty()) std::filesystem::remove_all(host_, ec);
}

}  // namespace brodix1d::testing
