// Windows: brodix's scratch file while brodix waits for its input.  It is shared for deletion, so that the console
// handler can remove it on an interrupt (the test removes it from outside, as the handler would, and nothing is
// left); and it is no more readable than the file it is to replace.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"
#include "windows_process.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::service;
namespace windows = brodix1d::testing::windows;

// The scratch file in `dir`, or nullopt while there is none.
std::optional<fs::path> scratch_in(const fs::path &dir) {
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(".brodix-", 0) == 0) return e.path();
    return std::nullopt;
}

// brodix encrypting standard input to `out`, its input a pipe whose writing end the test holds, so that brodix
// waits with its scratch file open until finish() closes it.
class waiting_brodix {
public:
    waiting_brodix(const fs::path &out, const fs::path &io) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE pipe_read = nullptr;
        if (!CreatePipe(&pipe_read, &pipe_write_, &sa, 0)) return;
        SetHandleInformation(pipe_write_, HANDLE_FLAG_INHERIT, 0);
        try {
            pi_ = windows::start_process(brodix_cli::brodix_program(), {L"des", L"encrypt", L"-", out.wstring()},
                                         pipe_read, windows::inheritable_file(io / "stdout", true),
                                         windows::inheritable_file(io / "stderr", true));
        } catch (...) {
            CloseHandle(pipe_write_);
            throw;
        }
        started_ = true;
    }
    ~waiting_brodix() { finish(); }
    bool started() const { return started_; }

    // The scratch file in `dir` once brodix has made it; nullopt when brodix ended first.
    std::optional<fs::path> scratch(const fs::path &dir) const {
        std::optional<fs::path> found;
        while (!(found = scratch_in(dir)) && WaitForSingleObject(pi_.hProcess, 5) == WAIT_TIMEOUT) {
        }
        return found;
    }

    // The end of the input: brodix finishes; waits for it.
    void finish() {
        if (pipe_write_ != nullptr) CloseHandle(pipe_write_);
        pipe_write_ = nullptr;
        if (!started_) return;
        windows::wait_for_exit(pi_);
        started_ = false;
    }

private:
    HANDLE pipe_write_ = nullptr;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

TEST(ScratchSharing, TheScratchFileCanBeRemovedWhileBrodixHoldsItOpen) {
    SKIP_UNLESS_BUILT(service::cipher);
    temp_dir dir;
    temp_dir io;
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    waiting_brodix brodix(dir / "out", io.path());
    ASSERT_TRUE(brodix.started()) << "error " << GetLastError();

    const std::optional<fs::path> scratch = brodix.scratch(dir.path());
    ASSERT_TRUE(scratch.has_value()) << "brodix ended before it made its scratch file";
    const BOOL removed = DeleteFileA(scratch->string().c_str());
    const DWORD why = removed ? 0 : GetLastError();

    brodix.finish();  // brodix finishes, or fails to replace the removed file
    EXPECT_TRUE(removed) << "the scratch file is not shared for deletion (error " << why << ")";
    EXPECT_FALSE(scratch_in(dir.path()).has_value());
}

// The SIDs that the access list of `p` lets in (allowing entries), as text; "error N" when it cannot be read.
std::vector<std::string> allowed_sids(const fs::path &p) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD r = GetNamedSecurityInfoW(p.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, &dacl, nullptr, &sd);
    if (r != ERROR_SUCCESS) return {"error " + std::to_string(r)};
    std::vector<std::string> sids;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace) || static_cast<ACE_HEADER *>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        char *text = nullptr;
        if (ConvertSidToStringSidA(&static_cast<ACCESS_ALLOWED_ACE *>(ace)->SidStart, &text)) {
            sids.emplace_back(text);
            LocalFree(text);
        }
    }
    LocalFree(sd);
    return sids;
}

std::string process_user_sid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    unsigned char buf[256];
    DWORD size = 0;
    std::string out;
    char *text = nullptr;
    if (GetTokenInformation(token, TokenUser, buf, sizeof buf, &size) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER *>(buf)->User.Sid, &text)) {
        out = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return out;
}

// A scratch file that is to replace OUT lets in its owner alone (the local system sees every file anyway) until
// it has taken OUT's access list; one that becomes a new OUT has what any new file of the folder has.
TEST(ScratchSharing, TheScratchFileOfAReplacementIsReadableByItsOwnerAlone) {
    SKIP_UNLESS_BUILT(service::cipher);
    temp_dir dir;
    temp_dir io;
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    const std::string user = process_user_sid();
    ASSERT_FALSE(user.empty());
    const fs::path fresh = dir.write("fresh", "x");
    const std::vector<std::string> folder_default = allowed_sids(fresh);

    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "OUT exists" : "OUT is new");
        const fs::path out = dir / (replacing ? "old" : "new");
        if (replacing) dir.write("old", "the old contents");
        waiting_brodix brodix(out, io.path());
        ASSERT_TRUE(brodix.started()) << "error " << GetLastError();
        const std::optional<fs::path> scratch = brodix.scratch(dir.path());
        ASSERT_TRUE(scratch.has_value()) << "brodix ended before it made its scratch file";
        const std::vector<std::string> sids = allowed_sids(*scratch);
        brodix.finish();
        ASSERT_FALSE(sids.empty());
        if (replacing) {
            for (const std::string &sid : sids) EXPECT_TRUE(sid == user || sid == "S-1-5-18") << sid;
        } else {
            EXPECT_EQ(sids, folder_default);
        }
        EXPECT_FALSE(scratch_in(dir.path()).has_value());
        EXPECT_TRUE(fs::exists(out));
    }
}

// tempname --create makes a file that its owner alone may open, whatever the folder passes on to new files.
TEST(ScratchSharing, ACreatedTemporaryFileIsReadableByItsOwnerAlone) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string user = process_user_sid();
    ASSERT_FALSE(user.empty());
    const auto r = brodix_cli::run_brodix({"tempname", "--create", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path made = r.out.substr(0, r.out.find('\n'));
    ASSERT_TRUE(fs::exists(made)) << r.out;
    const std::vector<std::string> sids = allowed_sids(made);
    ASSERT_FALSE(sids.empty());
    for (const std::string &sid : sids) EXPECT_TRUE(sid == user || sid == "S-1-5-18") << sid;
}

}  // namespace
#endif
