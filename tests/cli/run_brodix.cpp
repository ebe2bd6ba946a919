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
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brodix_cli {
namespace {

std::string slurp(const std::filesystem::path &p) { return brodix1d::testing::read_file(p); }

#if defined(_WIN32)
// One argument quoted for the command line that the C runtime of the child splits again.
std::string quote(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

HANDLE open_inheritable(const std::filesystem::path &p, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(p.string().c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "brodix").string();
#endif
}

run_result run_program(const std::vector<std::string> &argv, const std::string &input, const stdio_paths &paths) {
    brodix1d::testing::temp_dir io;
    const std::filesystem::path in_path = paths.in.empty() ? io.write("stdin", input) : std::filesystem::path(paths.in);
    const std::filesystem::path out_path = paths.out.empty() ? io / "stdout" : std::filesystem::path(paths.out);
    const auto err_path = io / "stderr";
    run_result r;
#if defined(_WIN32)
    std::string command_line;
    for (const std::string &a : argv) command_line += (command_line.empty() ? "" : " ") + quote(a);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = open_inheritable(in_path, false);
    si.hStdOutput = open_inheritable(out_path, true);
    si.hStdError = open_inheritable(err_path, true);
    PROCESS_INFORMATION pi{};
    // Under wine the very first start of a process now and then fails while the wine server is still busy
    // starting; a few more tries tell that apart from a program that cannot start.
    BOOL started = FALSE;
    DWORD why = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started =
            CreateProcessA(argv[0].c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        if (!started) why = GetLastError();
    }
    CloseHandle(si.hStdInput);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    if (!started) throw std::runtime_error("cannot start " + argv[0] + " (error " + std::to_string(why) + ")");
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.status = static_cast<int>(code);
#else
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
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
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
#endif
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
    if (out_fd < 0) r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}
#endif

scoped_cwd::scoped_cwd(const std::filesystem::path &dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

scoped_cwd::~scoped_cwd() { std::filesystem::current_path(old_); }

scoped_env::scoped_env(std::string name, const std::optional<std::string> &value) : name_(std::move(name)) {
    if (const char *old = std::getenv(name_.c_str())) old_ = old;
    set(name_, value);
}

scoped_env::~scoped_env() { set(name_, old_); }

void scoped_env::set(const std::string &name, const std::optional<std::string> &value) {
#if defined(_WIN32)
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
    char text[512] = {};
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                       nullptr, ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && (words.back() == ' ' || words.back() == '.')) words.pop_back();
    return words;
#else
    return std::strerror(ENOENT);
#endif
}

int line_count(const std::string &text) {
    int n = 0;
    for (const char c : text) n += c == '\n';
    if (!text.empty() && text.back() != '\n') ++n;
    return n;
}

}  // namespace brodix_cli
