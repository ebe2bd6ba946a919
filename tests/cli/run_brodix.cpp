/*
 * Runs a program to its end with its standard streams on files or on descriptors of the caller,
 * and returns its status and captured text. The brodix runners put the path of the program beside
 * the test binary in front of the arguments; on POSIX systems both ways of running fork, redirect,
 * exec and wait. Scoped objects change the environment or working folder of the test process
 * itself, so they must be alive when the child starts. Small text helpers serve checks on the
 * output.
 */
#include "run_brodix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "temp_dir.h"

#if defined(_WIN32)
#include "windows_process.h"
#include "windows_text.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brodix_cli {
namespace {

std::string slurp(const std::filesystem::path &p) { return brodix1d::testing::read_file(p); }

#if defined(_WIN32)
namespace windows = brodix1d::testing::windows;

// A narrow argument as CreateProcessA would read it: in the system code page.
std::wstring wide_argument(const std::string &arg) {
    // The conversion call treats a length of zero as an error, so an empty argument is answered
    // here.
    if (arg.empty()) return {};
    // The first call only measures and the second fills. With an explicit length no terminator is
    // counted, so the string has exactly n characters.
    const int n = MultiByteToWideChar(CP_ACP, 0, arg.data(), static_cast<int>(arg.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, arg.data(), static_cast<int>(arg.size()), out.data(), n);
    return out;
}
#endif

}  // namespace

std::string brodix_program() {
#if defined(_WIN32)
    char buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    const std::filesystem::path self(std::string(buf, n));
    return (self.parent_path() / "brodix.exe").string();
#else
    // The link gives an absolute path, so the result does not depend on the working directory,
    // even under a scoped_cwd.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "brodix").string();
#endif
}

run_result run_program(const std::vector<std::string> &argv, const std::string &input, const stdio_paths &paths) {
    brodix1d::testing::temp_dir io;
    // When a path is given for standard input, `input` is ignored.
    const std::filesystem::path in_path = paths.in.empty() ? io.write("stdin", input) : std::filesystem::path(paths.in);
    const std::filesystem::path out_path = paths.out.empty() ? io / "stdout" : std::filesystem::path(paths.out);
    const auto err_path = io / "stderr";
    run_result r;
#if defined(_WIN32)
    std::vector<std::wstring> args;
    // Starts at 1 because the program's own name is passed separately.
    for (std::size_t i = 1; i < argv.size(); ++i) args.push_back(wide_argument(argv[i]));
    PROCESS_INFORMATION pi =
        windows::start_process(wide_argument(argv[0]), args, windows::inheritable_file(in_path, false),
                               windows::inheritable_file(out_path, true), windows::inheritable_file(err_path, true));
    r.status = static_cast<int>(windows::wait_for_exit(pi));
#else
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
        // The opens happen in the child, so a failure shows as status 126 and not as an exception
        // in the test. Opening a FIFO waits here until its other end is opened.
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if the exec failed. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // An ordinary exit keeps its status; a signal adds 128, so SIGABRT (6) gives 134.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
#endif
    // A path supplied by the caller is not read back, as it may be a device or a FIFO whose
    // reading would not end.
    if (paths.out.empty()) r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}

run_result run_brodix(const std::vector<std::string> &args, const std::string &input, const stdio_paths &paths) {
    std::vector<std::string> argv{brodix_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input, paths);
}

#if !defined(_WIN32)
run_result run_brodix_on(const std::vector<std::string> &args, int in_fd, int out_fd) {
    brodix1d::testing::temp_dir io;
    const auto out_path = io / "stdout";
    const auto err_path = io / "stderr";
    std::vector<std::string> argv{brodix_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
        // A descriptor passed in stays open in the caller and shares its file position with the
        // child, so what the child reads or writes moves the caller's position too.
        const int in = in_fd >= 0 ? in_fd : ::open("/dev/null", O_RDONLY);
        const int out = out_fd >= 0 ? out_fd : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> v;
        for (const std::string &a : argv) v.push_back(const_cast<char *>(a.c_str()));
        v.push_back(nullptr);
        execv(v[0], v.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // The stdout file exists only when no descriptor was given, so it is read only then.
    if (out_fd < 0) r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}
#endif

// The old directory is recorded before the change. If the change throws, no object exists and the
// directory is as it was.
scoped_cwd::scoped_cwd(const std::filesystem::path &dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

// Nested objects must end in reverse order, or an outer directory is restored too early. The old
// directory must still exist.
scoped_cwd::~scoped_cwd() { std::filesystem::current_path(old_); }

scoped_env::scoped_env(std::string name, const std::optional<std::string> &value) : name_(std::move(name)) {
    // The text is copied because a later change of the environment may invalidate the pointer from
    // getenv. A variable that was not set leaves old_ empty, and the destructor then removes it
    // again.
    if (const char *old = std::getenv(name_.c_str())) old_ = old;
    set(name_, value);
}

scoped_env::~scoped_env() { set(name_, old_); }

void scoped_env::set(const std::string &name, const std::optional<std::string> &value) {
#if defined(_WIN32)
    // Both calls are needed: the C runtime keeps its own copy of the environment, which getenv
    // reads, while children inherit that of the process. A null value removes the variable in the
    // first call, and "NAME=" does so in the second.
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    _putenv((name + "=" + (value ? *value : std::string())).c_str());
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

std::string missing_file_words() {
#if defined(_WIN32)
    return brodix1d::loader::windows_words(ERROR_FILE_NOT_FOUND);
#else
    return std::strerror(ENOENT);
#endif
}

int line_count(const std::string &text) {
    int n = 0;
    // Each comparison adds 0 or 1. "a\nb" has one line end plus an unfinished last line, so 2;
    // "a\n" gives 1 and an empty text 0.
    for (const char c : text) n += c == '\n';
    if (!text.empty() && text.back() != '\n') ++n;
    return n;
}

}  // namespace brodix_cli
