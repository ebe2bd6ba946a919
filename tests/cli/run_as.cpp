/*
 * Starts a program in a forked child that takes its streams, folder, environment and user before
 * the exec, and reports a failed step as exit status 125, 126 or 127. A blocking run sends output
 * to temporary files and reads them once the child has ended. A background start returns at once
 * with a process number, which the caller must reap and can meanwhile use to poll the size of a
 * file being written.
 */
#include "run_as.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "temp_dir.h"

namespace brodix_cli {
namespace {

// In the child: takes the identity and the environment, then runs the program; never returns.
[[noreturn]] void become_and_exec(const std::vector<std::string> &argv, const run_as_options &o, int out, int err) {
    const int in = o.in_fd >= 0 ? o.in_fd : ::open("/dev/null", O_RDONLY);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!o.home.empty()) {
        if (::chdir(o.home.c_str()) != 0) _exit(126);
        ::setenv("HOME", o.home.c_str(), 1);
    }
    // Set after HOME, so an entry named HOME in the list wins.
    for (const auto &[name, value] : o.env) ::setenv(name.c_str(), value.c_str(), 1);
    if (o.uid) {
        const gid_t gid = static_cast<gid_t>(*o.uid);
        // The user number goes last: once root is given up, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(*o.uid) != 0) _exit(125);
    }
    const rlimit no_core{0, 0};  // a signal that dumps core leaves no core file in the test's folders
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::alarm(o.guard_seconds);  // kept across exec
    std::vector<char *> v;
    for (const std::string &a : argv) v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    // There is no PATH search, so argv[0] must be a path, and a relative one is resolved from the
    // new working folder.
    execv(v[0], v.data());
    _exit(127);
}

}  // namespace

run_result run_as(const std::vector<std::string> &argv, const run_as_options &options) {
    brodix1d::testing::temp_dir io;
    const auto out_path = io / "stdout";
    const auto err_path = io / "stderr";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    // The child opens these before it changes user, so the files belong to the caller and the
    // other user writes through the open descriptors.
    if (pid == 0)
        become_and_exec(argv, options, ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                        ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run_result r;
    // A death by signal becomes 128 plus its number: SIGKILL (9) gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = brodix1d::testing::read_file(out_path);
    r.err = brodix1d::testing::read_file(err_path);
    return r;
}

pid_t start_as(const std::vector<std::string> &argv, const run_as_options &options) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        become_and_exec(argv, options, null, null);
    }
    return pid;
}

std::optional<std::uintmax_t> new_file_size(pid_t pid, const std::filesystem::path &folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The links under /proc hold resolved paths, so a folder reached through a symbolic link would
    // otherwise match none of them.
    const fs::path dir = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
    for (const auto &e : fs::directory_iterator(fds, ec)) {
        // An unnamed file shows as "FOLDER/#INODE (deleted)".
        const std::string text = fs::read_symlink(e.path(), ec).string();
        // A descriptor may close between the listing and this read; it is skipped. The added slash
        // keeps /tmp/ab/x from matching /tmp/a, and the length test leaves at least one character
        // for name[0].
        if (ec || text.size() <= dir.string().size() + 1 ||
            text.compare(0, dir.string().size() + 1, dir.string() + "/") != 0)
            continue;
        const std::string name = text.substr(dir.string().size() + 1);
        const bool unnamed = name[0] == '#' && name.find('/') == std::string::npos && name.ends_with(" (deleted)");
        if (!unnamed && name.rfind(".brodix-", 0) != 0) continue;
        struct stat st {};
        // Following the /proc link reaches the open file itself, so this works for a file without
        // a name too.
        if (::stat(e.path().c_str(), &st) == 0) return static_cast<std::uintmax_t>(st.st_size);
    }
    return std::nullopt;
}

}  // namespace brodix_cli
#endif
