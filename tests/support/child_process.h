// Runs the current test program again as a separate process, for tests that need a second process.
//
// The child's standard output and error go to a file and come back as text, so that the child's own test report
// does not mix with the parent's.  Where the test program runs under an emulator (qemu-i386), the environment
// variable BRODIX1D_TEST_EMULATOR names it and the child runs under it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

#if defined(_WIN32)
#include "windows_process.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace brodix1d::testing {

struct child_result {
    int exit_code = -1;  // -1: it could not be started or did not exit normally
    std::string output;
};

inline child_result run_self(const std::vector<std::string> &args) {
    child_result result;
    temp_dir dir;
    const std::filesystem::path out = dir / "child-output.txt";
#if defined(_WIN32)
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return result;
    std::vector<std::wstring> wide_args;
    for (const std::string &a : args) wide_args.push_back(std::filesystem::path(a).wstring());
    HANDLE file = windows::inheritable_file(out, true);
    if (file == INVALID_HANDLE_VALUE) return result;
    try {
        PROCESS_INFORMATION pi = windows::start_process(exe, wide_args, INVALID_HANDLE_VALUE, file, file);
        result.exit_code = static_cast<int>(windows::wait_for_exit(pi));
    } catch (const std::runtime_error &) {
        return result;
    }
#else
    std::vector<std::string> argv_text;
    if (const char *emulator = std::getenv("BRODIX1D_TEST_EMULATOR"); emulator != nullptr && *emulator != '\0')
        argv_text.emplace_back(emulator);
    argv_text.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
#endif
    result.output = read_file(out);
    return result;
}

}  // namespace brodix1d::testing
