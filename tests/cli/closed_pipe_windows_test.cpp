// Windows: output to a pipe whose reader has gone ends brodix quietly (exit status 1, nothing on standard
// error), as SIGPIPE ends it on Linux: `brodix crc --all * | more`, quit early, prints no error.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <string>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::service;

HANDLE inheritable_file(const fs::path &p, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(p.string().c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs brodix with `arguments` (already quoted) and its standard output a pipe whose reading end is closed
// before it starts; returns the exit status and what it wrote to standard error.
std::pair<DWORD, std::string> run_into_a_closed_pipe(const std::string &arguments, const fs::path &in) {
    temp_dir io;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE pipe_read = nullptr, pipe_write = nullptr;
    if (!CreatePipe(&pipe_read, &pipe_write, &sa, 0)) return {~DWORD{0}, "no pipe"};
    CloseHandle(pipe_read);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inheritable_file(in, false);
    si.hStdOutput = pipe_write;
    si.hStdError = inheritable_file(io / "stderr", true);
    std::string command_line = "\"" + brodix_cli::brodix_program() + "\" " + arguments;
    PROCESS_INFORMATION pi{};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessA(brodix_cli::brodix_program().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &si, &pi);
    }
    CloseHandle(si.hStdInput);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    if (!started) return {~DWORD{0}, "not started"};
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {code, read_file(io / "stderr")};
}

TEST(ClosedPipe, BrodixEndsQuietlyWhenTheReaderHasGone) {
    temp_dir dir;
    const fs::path file = dir.write("data", std::string(100000, 'x'));
    const std::string quoted = "\"" + file.string() + "\"";
    std::vector<std::string> commands{"--help", "crc --help"};
    if (brodix_cli::service_built(service::file_crc)) commands.push_back("crc --all " + quoted);
    if (brodix_cli::service_built(service::cipher)) commands.push_back("des encrypt --keep-tail - -");
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    for (const std::string &command : commands) {
        const auto [status, err] = run_into_a_closed_pipe(command, file);
        EXPECT_EQ(status, 1u) << command;
        EXPECT_EQ(err, "") << command;
    }
}

}  // namespace
#endif
