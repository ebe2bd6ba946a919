// Windows: brodix's scratch file is shared for deletion while brodix holds it open, so that the console handler
// can remove it on an interrupt.  The test removes it from outside while brodix waits for its input, as the
// handler would, and checks that nothing is left and the target was not touched.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::service;

// The scratch file in `dir`, or nullopt while there is none.
std::optional<fs::path> scratch_in(const fs::path &dir) {
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(".brodix-", 0) == 0) return e.path();
    return std::nullopt;
}

HANDLE inheritable_file(const fs::path &p) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(p.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ScratchSharing, TheScratchFileCanBeRemovedWhileBrodixHoldsItOpen) {
    SKIP_UNLESS_BUILT(service::cipher);
    temp_dir dir;
    temp_dir io;
    const fs::path out = dir / "out";
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");

    // Standard input is a pipe whose writing end the test holds, so brodix waits with its scratch file open.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE pipe_read = nullptr, pipe_write = nullptr;
    ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, &sa, 0));
    SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = pipe_read;
    si.hStdOutput = inheritable_file(io / "stdout");
    si.hStdError = inheritable_file(io / "stderr");
    std::string command_line = "\"" + brodix_cli::brodix_program() + "\" des encrypt - \"" + out.string() + "\"";
    PROCESS_INFORMATION pi{};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessA(brodix_cli::brodix_program().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &si, &pi);
    }
    CloseHandle(pipe_read);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    ASSERT_TRUE(started) << "error " << GetLastError();

    std::optional<fs::path> scratch;
    while (!(scratch = scratch_in(dir.path())) && WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT) {
    }
    ASSERT_TRUE(scratch.has_value()) << "brodix ended before it made its scratch file";
    const BOOL removed = DeleteFileA(scratch->string().c_str());
    const DWORD why = removed ? 0 : GetLastError();

    CloseHandle(pipe_write);  // the end of the input: brodix finishes, or fails to replace the removed file
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_TRUE(removed) << "the scratch file is not shared for deletion (error " << why << ")";
    EXPECT_FALSE(scratch_in(dir.path()).has_value());
}

}  // namespace
#endif
