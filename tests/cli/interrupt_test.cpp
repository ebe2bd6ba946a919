// brodix interrupted half way: every signal whose default action ends it (sent, and SIGXFSZ raised by a file size
// limit) removes every scratch file, leaves the original as it was, and ends the process by the signal itself, as
// the parent sees it.  SIGKILL, which no program can catch, leaves the original whole (old or new), never a mixture.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_as.h"
#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::scoped_env;
using brodix_cli::service;

#if defined(BRODIX1D_TEST_SANITIZED)
constexpr std::uint64_t big_size = 32ull << 20;  // a sanitized brodix is slow enough to be caught half way
#else
constexpr std::uint64_t big_size = 256ull << 20;
#endif

// The contents of the big file: each 8-byte word holds its own index, so any changed byte is found.
void fill_words(std::vector<std::uint64_t> &words, std::uint64_t first) {
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = first + i;
}

void write_big_file(const fs::path &p) {
    std::ofstream out(p, std::ios::binary);
    std::vector<std::uint64_t> words(1 << 17);
    for (std::uint64_t done = 0; done < big_size; done += words.size() * 8) {
        fill_words(words, done / 8);
        out.write(reinterpret_cast<const char *>(words.data()), static_cast<std::streamsize>(words.size() * 8));
    }
}

bool big_file_intact(const fs::path &p) {
    if (fs::file_size(p) != big_size) return false;
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint64_t> words(1 << 17), want(1 << 17);
    for (std::uint64_t done = 0; done < big_size; done += words.size() * 8) {
        in.read(reinterpret_cast<char *>(words.data()), static_cast<std::streamsize>(words.size() * 8));
        fill_words(want, done / 8);
        if (!in || words != want) return false;
    }
    return true;
}

// A child brodix with standard input from `in` (default /dev/null) and its output thrown away, optionally under
// a file size limit.
pid_t start_brodix(const std::vector<std::string> &args, const std::string &in = "/dev/null",
                   std::optional<rlim_t> file_size_limit = std::nullopt, const char *core_folder = nullptr) {
    std::vector<std::string> argv{brodix_cli::brodix_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd_in = ::open(in.c_str(), O_RDONLY);
        const int fd_null = ::open("/dev/null", O_WRONLY);
        if (fd_in < 0 || fd_null < 0) _exit(126);
        dup2(fd_in, 0);
        dup2(fd_null, 1);
        dup2(fd_null, 2);
        if (file_size_limit) {
            const rlimit limit{*file_size_limit, *file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // SIGQUIT and SIGXCPU dump no core, unless a test asks for one (in `core_folder`).
        const rlimit core{core_folder != nullptr ? RLIM_INFINITY : 0, core_folder != nullptr ? RLIM_INFINITY : 0};
        setrlimit(RLIMIT_CORE, &core);
        if (core_folder != nullptr && ::chdir(core_folder) != 0) _exit(126);
        std::vector<char *> v;
        for (const std::string &a : argv) v.push_back(const_cast<char *>(a.c_str()));
        v.push_back(nullptr);
        execv(v[0], v.data());
        _exit(127);
    }
    return pid;
}

// The size of brodix's scratch file in `dir` (named, or the unnamed file that it writes there), or nullopt
// while there is none.
std::optional<std::uintmax_t> scratch_size(pid_t pid, const fs::path &dir) {
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec)) {
        if (e.path().filename().string().rfind(".brodix-", 0) != 0) continue;
        const std::uintmax_t size = fs::file_size(e.path(), ec);
        return ec ? 0 : size;
    }
    return brodix_cli::new_file_size(pid, dir);
}

// Waits until the child's scratch file in `dir` holds `bytes`; false when the child ended first.
bool wait_for_scratch(pid_t pid, const fs::path &dir, std::uintmax_t bytes) {
    for (;;) {
        const auto size = scratch_size(pid, dir);
        if (size && *size >= bytes) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The signal that ended the child, or -1 when it exited (its status is then in the message of a failed check).
int ending_signal(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

std::vector<std::string> folder_names(const fs::path &dir) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class Interrupt : public ::testing::Test {
protected:
    void SetUp() override { SKIP_UNLESS_BUILT(service::cipher); }
    // brodix writes a file without a name, seen only through its descriptors, which brodix (keeping its memory
    // out of core dumps) opens to root alone.
    static bool can_watch() { return ::geteuid() == 0; }
    temp_dir dir_;
    scoped_env key_{"BRODIX_DES_KEY", "0123456789ABCDEF"};
};

// Every signal whose default action ends the process and that may come from outside it.
TEST_F(Interrupt, DesHalfWayThroughALargeFileLeavesNoScratchFileAndTheOriginal) {
    if (!can_watch()) GTEST_SKIP() << "watches brodix's descriptors, which needs root";
    const fs::path big = dir_ / "big";
    write_big_file(big);
    const int rt = SIGRTMIN + 1;
    int n = 0;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                          SIGXCPU, SIGPOLL, SIGPWR, rt}) {
        // The first ones half way; the others earlier, where the same handler runs, to keep the test short.
        const std::uint64_t at = n++ < 4 ? big_size / 2 : big_size / 16;
        const pid_t pid = start_brodix({"des", "encrypt", "--quiet", "--in-place", big.string()});
        ASSERT_TRUE(wait_for_scratch(pid, dir_.path(), at)) << "brodix ended before the moment, signal " << sig;
        ::kill(pid, sig);
        EXPECT_EQ(ending_signal(pid), sig) << strsignal(sig);
        EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"big"}) << strsignal(sig);
        EXPECT_TRUE(big_file_intact(big)) << strsignal(sig);
    }
}

TEST_F(Interrupt, AFileSizeLimitReachedByTheScratchFile) {
    const fs::path in = dir_.write("in", std::string(4 << 20, 'x'));
    const pid_t pid = start_brodix({"des", "encrypt", in.string(), (dir_ / "out").string()}, "/dev/null", 1 << 20);
    EXPECT_EQ(ending_signal(pid), SIGXFSZ);
    EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"in"});
}

TEST_F(Interrupt, CrcWhileCopyingStandardInputLeavesNoCopy) {
    // --all reads standard input eight times, so brodix keeps a copy in TMPDIR; the writer holds the pipe open
    // so that the copy is still being made when the signal comes.
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir tmp;
    scoped_env tmpdir("TMPDIR", tmp.path().string());
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = start_brodix({"crc", "--all", "-"}, fifo.string());
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string block(1 << 20, 'y');
    ASSERT_EQ(::write(writer, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(wait_for_scratch(pid, tmp.path(), 1 << 19));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ending_signal(pid), SIGTERM);
    ::close(writer);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// Killed where no handler runs, at a dozen moments from the start of the scratch file to its completion and
// beyond: the file encrypted in place is always the whole old or the whole new text.  The moments are chosen by
// the size of the scratch file, not by time.
TEST_F(Interrupt, SigkillAtAnyMomentLeavesTheWholeOldOrTheWholeNewFile) {
    if (!can_watch()) GTEST_SKIP() << "watches brodix's descriptors, which needs root";
#if defined(BRODIX1D_TEST_SANITIZED)
    constexpr std::size_t size = std::size_t{8}
                                 << 20;  // a sanitized brodix is slow enough for the kills to land inside
#else
    constexpr std::size_t size = std::size_t{64} << 20;
#endif
    std::string old_text(size, '\0');
    for (std::uint64_t i = 0; i < size; i += 8) std::memcpy(&old_text[static_cast<std::size_t>(i)], &i, 8);
    const fs::path file = dir_.write("file", old_text);
    const fs::path reference = dir_ / "reference";
    {
        const auto r = brodix_cli::run_brodix({"des", "encrypt", "--quiet", file.string(), reference.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string new_text = brodix1d::testing::read_file(reference);
    fs::remove(reference);
    ASSERT_EQ(new_text.size(), size);
    int old_seen = 0;
    for (int moment = 0; moment < 12; ++moment) {
        const pid_t pid = start_brodix({"des", "encrypt", "--quiet", "--in-place", file.string()});
        // Moment 0 as soon as the scratch file exists; the last ones when it is (nearly) complete.
        const bool reached = wait_for_scratch(pid, dir_.path(), size * static_cast<unsigned>(moment) / 11);
        if (reached) {  // else the child has ended and is reaped
            ::kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        const std::string now = brodix1d::testing::read_file(file);
        const bool is_old = now == old_text, is_new = now == new_text;
        EXPECT_TRUE(is_old || is_new) << "moment " << moment << (reached ? "" : " (brodix had ended)");
        old_seen += is_old;
        // A name that SIGKILL could leave behind in the instant between naming the new file and renaming it is
        // not the file; the next run starts from the old text.
        for (const auto &e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().rfind(".brodix-", 0) == 0) fs::remove(e.path());
        if (is_new) dir_.write("file", old_text);
    }
    EXPECT_GT(old_seen, 0);
    EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"file"});
}

// SIGKILL while the new file is being written leaves no name behind: the file has none until it replaces OUT.
TEST_F(Interrupt, SigkillWhileWritingLeavesNothingBehind) {
    if (!can_watch()) GTEST_SKIP() << "watches brodix's descriptors, which needs root";
    constexpr std::size_t size = std::size_t{8} << 20;
    const std::string text(size, 'p');
    const fs::path file = dir_.write("file", text);
    for (const bool in_place : {true, false}) {
        const pid_t pid = in_place
                              ? start_brodix({"des", "encrypt", "--quiet", "--in-place", file.string()})
                              : start_brodix({"des", "encrypt", "--quiet", file.string(), (dir_ / "out").string()});
        ASSERT_TRUE(wait_for_scratch(pid, dir_.path(), 0)) << "brodix ended before it made its file";
        ::kill(pid, SIGKILL);
        EXPECT_EQ(ending_signal(pid), SIGKILL);
        EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"file"}) << (in_place ? "in place" : "OUT");
        EXPECT_EQ(brodix1d::testing::read_file(file), text);
    }
}

// A core dump (SIGQUIT under an unlimited core size) holds neither the key nor the plaintext: none is made.
TEST_F(Interrupt, NoCoreDumpHoldsTheKeyOrThePlaintext) {
    if (!can_watch()) GTEST_SKIP() << "watches brodix's descriptors, which needs root";
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_max != RLIM_INFINITY)
        GTEST_SKIP() << "core dumps are limited here";
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    temp_dir cores;
    const pid_t pid = start_brodix({"des", "encrypt", "--quiet", "-", (dir_ / "out").string()}, fifo.string(),
                                   std::nullopt, cores.path().c_str());
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string marker = "the plaintext marker 4711 ";
    std::string block;
    while (block.size() < (1u << 16)) block += marker;
    block.resize(1u << 16);
    ASSERT_EQ(::write(writer, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(wait_for_scratch(pid, dir_.path(), 0));
    ::kill(pid, SIGQUIT);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_FALSE(WCOREDUMP(status));
    const std::string raw_key("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    for (const auto &e : fs::directory_iterator(cores.path())) {
        const std::string dump = brodix1d::testing::read_file(e.path());
        EXPECT_EQ(dump.find(raw_key), std::string::npos) << e.path();
        EXPECT_EQ(dump.find("0123456789ABCDEF"), std::string::npos) << e.path();
        EXPECT_EQ(dump.find(marker), std::string::npos) << e.path();
    }
}

}  // namespace
#endif
