// Windows: output to a pipe whose reader has gone ends brodix quietly (exit status 1, nothing on standard
// error), as SIGPIPE ends it on Linux: `brodix crc --all * | more`, quit early, prints no error.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"
#include "windows_process.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::service;
namespace windows = brodix1d::testing::windows;

// Runs brodix with `args` and its standard output a pipe whose reading end is closed before it starts; returns
// the exit status and what it wrote to standard error.
std::pair<DWORD, std::string> run_into_a_closed_pipe(const std::vector<std::wstring> &args, const fs::path &in) {
    temp_dir io;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE pipe_read = nullptr, pipe_write = nullptr;
    if (!CreatePipe(&pipe_read, &pipe_write, &sa, 0)) return {~DWORD{0}, "no pipe"};
    CloseHandle(pipe_read);
    PROCESS_INFORMATION pi =
        windows::start_process(brodix_cli::brodix_program(), args, windows::inheritable_file(in, false), pipe_write,
                               windows::inheritable_file(io / "stderr", true));
    const DWORD code = windows::wait_for_exit(pi);
    return {code, read_file(io / "stderr")};
}

TEST(ClosedPipe, BrodixEndsQuietlyWhenTheReaderHasGone) {
    temp_dir dir;
    const fs::path file = dir.write("data", std::string(100000, 'x'));
    std::vector<std::vector<std::wstring>> commands{{L"--help"}, {L"crc", L"--help"}};
    if (brodix_cli::service_built(service::file_crc)) commands.push_back({L"crc", L"--all", file.wstring()});
    if (brodix_cli::service_built(service::cipher))
        commands.push_back({L"des", L"encrypt", L"--keep-tail", L"-", L"-"});
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    for (const std::vector<std::wstring> &command : commands) {
        const auto [status, err] = run_into_a_closed_pipe(command, file);
        std::string shown;
        for (const std::wstring &word : command) shown += fs::path(word).string() + " ";
        EXPECT_EQ(status, 1u) << shown;
        EXPECT_EQ(err, "") << shown;
    }
}

}  // namespace
#endif
