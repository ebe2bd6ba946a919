// brodix des writing into a folder that other users can write (a sticky folder of mode 1777, as /tmp): two
// users who need not exist in the system's lists, a victim and an attacker, and root, each run brodix, with
// links and files planted by the attacker.  Whatever the system's own link and file protections are set to,
// brodix follows no link and writes no existing file of another user there, changes nothing outside the
// caller's own files, and its scratch file grants nothing to anyone but its owner until it has replaced the
// target.  Needs root (to act as the users); skipped otherwise.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_as.h"
#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::run_result;
using brodix_cli::service;

constexpr uid_t victim = 61001, attacker = 61002, keeper = 61003;  // keeper: the owner of a shared folder
const std::string key = "0123456789ABCDEF";

std::string who(std::optional<uid_t> uid) {
    if (!uid) return "root";
    return *uid == victim ? "victim" : *uid == attacker ? "attacker" : "keeper";
}

void write_text(const fs::path &p, const std::string &text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Every entry under `root` but its bin folder: its kind, owner, group, mode and contents (or a link's target).
std::map<std::string, std::string> tree_state(const fs::path &root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry &e = *it;
        if (e.path().filename() == "bin") {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::ostringstream d;
        d << std::oct << st.st_mode << ' ' << std::dec << st.st_uid << ':' << st.st_gid << ' ';
        if (S_ISLNK(st.st_mode))
            d << "-> " << fs::read_symlink(e.path()).string();
        else if (S_ISREG(st.st_mode))
            d << read_file(e.path());
        out[e.path().lexically_relative(root).string()] = d.str();
    }
    return out;
}

// Names created in a folder (also those removed again) while the object lives.
class creations {
public:
    explicit creations(const fs::path &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    creations(const creations &) = delete;
    creations &operator=(const creations &) = delete;
    ~creations() { ::close(fd_); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return out;
            for (ssize_t at = 0; at < n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + at);
                out.emplace_back(ev->len > 0 ? ev->name : "");
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
    }

private:
    int fd_;
};

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs brodix as two other users, which needs root";
        SKIP_UNLESS_BUILT(service::cipher);
        fs::permissions(base_.path(), fs::perms(0755));
        // brodix, the module and the probe, where every user can run them.
        const fs::path built = fs::path(brodix_cli::brodix_program()).parent_path();
        fs::create_directory(bin_);
        for (const char *name : {"brodix", "libbrodix1d.so", "libcli_scratch_probe.so"}) {
            fs::copy_file(built / name, bin_ / name);
            fs::permissions(bin_ / name, fs::perms(0755));
        }
        for (const uid_t u : {victim, attacker}) make_folder(home(u), u, 0700);
        make_folder(base_ / "shared", 0, 01777);
        make_folder(base_ / "kept", keeper, 01777);
        plant_file(home(victim) / "data", victim, 0600, std::string(64, 'd'));
        plant_file(home(victim) / ".profile", victim, 0644, "the victim's profile\n");
        // The ciphertext of the data, made by root elsewhere, for comparison.
        temp_dir ref;
        const auto r = brodix(
            std::nullopt, {"des", "encrypt", "--quiet", (home(victim) / "data").string(), (ref / "cipher").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        cipher_ = read_file(ref / "cipher");
        ASSERT_EQ(cipher_.size(), 64u);
    }

    static void make_folder(const fs::path &p, uid_t owner, mode_t mode) {
        fs::create_directory(p);
        ASSERT_EQ(::chown(p.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    }
    static void plant_file(const fs::path &p, uid_t owner, mode_t mode, const std::string &text) {
        write_text(p, text);
        ASSERT_EQ(::chown(p.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    }
    static void plant_link(const fs::path &p, uid_t owner, const fs::path &target) {
        fs::create_symlink(target, p);
        ASSERT_EQ(::lchown(p.c_str(), owner, owner), 0);
    }

    fs::path home(uid_t u) const { return base_ / who(u); }

    // brodix as `uid` (nullopt: root), in its home, with the key in its environment.
    run_result brodix(std::optional<uid_t> uid, const std::vector<std::string> &args,
                      std::vector<std::pair<std::string, std::string>> env = {}) const {
        brodix_cli::run_as_options o;
        o.uid = uid;
        o.home = uid ? home(*uid).string() : base_.path().string();
        env.emplace_back("BRODIX_DES_KEY", key);
        o.env = env;
        std::vector<std::string> argv{(bin_ / "brodix").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return brodix_cli::run_as(argv, o);
    }

    temp_dir base_;
    fs::path bin_ = base_ / "bin";
    std::string cipher_;
};

// A link in a shared folder is followed only when it belongs to the caller or to the folder's owner, whether
// it ends at an existing file, dangles, or stands for a folder on the way.
TEST_F(SharedFolder, ALinkIsFollowedOnlyWhenItBelongsToTheCallerOrTheFolderOwner) {
    struct row {
        std::optional<uid_t> caller;
        const char *folder;  // "shared" (root's) or "kept" (keeper's)
        uid_t link_owner;
        const char *link_target;  // in the victim's home
        const char *out;          // the name written, in the folder
        bool followed;
    };
    const row rows[] = {
        {victim, "shared", attacker, ".profile", "out", false},
        {victim, "shared", attacker, ".bashrc", "out", false},  // dangling
        {std::nullopt, "shared", attacker, ".profile", "out", false},
        {victim, "shared", attacker, "", "out/.profile", false},  // the link is a folder on the way
        {victim, "kept", attacker, ".profile", "out", false},
        {victim, "shared", victim, ".profile", "out", true},
        {victim, "shared", 0, ".profile", "out", true},
        {victim, "kept", keeper, ".profile", "out", true},
        {victim, "kept", keeper, ".bashrc", "out", true},
    };
    for (const row &r : rows) {
        const std::string what = who(r.caller) + " writes " + r.folder + "/" + r.out + " (a link of " +
                                 who(r.link_owner) + " to ~victim/" + r.link_target + ")";
        const fs::path folder = base_ / r.folder;
        const fs::path end = home(victim) / r.link_target;
        plant_link(folder / "out", r.link_owner, end);
        const auto before = tree_state(base_.path());
        creations made(folder);
        const auto result = brodix(
            r.caller, {"des", "encrypt", "--quiet", (home(victim) / "data").string(), (folder / r.out).string()});
        if (r.followed) {
            EXPECT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_EQ(read_file(end), cipher_) << what;
            EXPECT_TRUE(fs::is_symlink(folder / "out")) << what;
        } else {
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_NE(result.err.find("symbolic link of another user"), std::string::npos)
                << what << ": " << result.err;
            EXPECT_EQ(tree_state(base_.path()), before) << what;
            EXPECT_EQ(made.names(), std::vector<std::string>{}) << what;
        }
        fs::remove(folder / "out");
        fs::remove(home(victim) / ".bashrc");
        plant_file(home(victim) / ".profile", victim, 0644, "the victim's profile\n");
    }
}

// An existing file of another user in a shared folder is refused before anything is written (no scratch file
// is made at any moment); the caller's own file and the folder owner's are replaced, keeping owner and mode.
TEST_F(SharedFolder, AnExistingFileIsWrittenOnlyWhenItBelongsToTheCallerOrTheFolderOwner) {
    struct row {
        std::optional<uid_t> caller;
        const char *folder;
        uid_t file_owner;
        mode_t mode;
        bool written;
    };
    const row rows[] = {
        {std::nullopt, "shared", attacker, 0600, false},  // root's plaintext would be the attacker's
        {victim, "shared", attacker, 0666, false},       {victim, "kept", attacker, 0666, false},
        {victim, "shared", victim, 0640, true},          {std::nullopt, "kept", keeper, 0640, true},
        {std::nullopt, "shared", 0, 0600, true},
    };
    for (const row &r : rows) {
        const std::string what = who(r.caller) + " writes a file of " + who(r.file_owner) + " in " + r.folder;
        const fs::path folder = base_ / r.folder;
        plant_file(folder / "out", r.file_owner, r.mode, "planted\n");
        const auto before = tree_state(base_.path());
        creations made(folder);
        const auto result = brodix(
            r.caller, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), (folder / "out").string()});
        struct stat st {};
        ::lstat((folder / "out").c_str(), &st);
        if (r.written) {
            EXPECT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_NE(read_file(folder / "out"), "planted\n") << what;
            EXPECT_EQ(st.st_uid, r.file_owner) << what;
            EXPECT_EQ(st.st_mode & 07777, r.mode) << what;
        } else {
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_NE(result.err.find("belongs to another user"), std::string::npos) << what << ": " << result.err;
            EXPECT_EQ(tree_state(base_.path()), before) << what;
            EXPECT_EQ(made.names(), std::vector<std::string>{}) << what;
        }
        fs::remove(folder / "out");
    }
}

// The scratch file's mode at the moment it is renamed over the target or removed (a failed replacement) grants
// nothing to group or others, whatever the target's mode: it takes that mode only once it is the target.
TEST_F(SharedFolder, TheScratchFileGrantsNothingToOthersBeforeItHasReplacedTheTarget) {
    struct row {
        std::optional<uid_t> caller;
        const char *folder;
        std::optional<uid_t> file_owner;  // nullopt: no file yet
        int status;
        mode_t final_mode;
    };
    const row rows[] = {
        {std::nullopt, "kept", keeper, 0, 0644},  // replaced, the keeper's again
        {victim, "kept", keeper, 1, 0644},        // the sticky folder keeps the keeper's file: the rename fails
        {victim, "shared", victim, 0, 0664},
        {victim, "shared", std::nullopt, 0, 0644},  // new, under the umask 022
    };
    for (const row &r : rows) {
        const std::string what = who(r.caller) + " writes " +
                                 (r.file_owner ? "a file of " + who(*r.file_owner) : "a new file") + " in " + r.folder;
        const fs::path folder = base_ / r.folder;
        if (r.file_owner) plant_file(folder / "out", *r.file_owner, r.final_mode, "old\n");
        const fs::path log = base_ / "scratch.log";
        plant_file(log, r.caller.value_or(0), 0600, "");
        const mode_t old_mask = ::umask(022);
        const auto result =
            brodix(r.caller, {"des", "encrypt", "--quiet", (home(victim) / "data").string(), (folder / "out").string()},
                   {{"LD_PRELOAD", (bin_ / "libcli_scratch_probe.so").string()},
                    {"BRODIX_TEST_SCRATCH_LOG", log.string()},
                    {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
        ::umask(old_mask);
        EXPECT_EQ(result.status, r.status) << what << ": " << result.err;
        const std::string lines = read_file(log);
        EXPECT_FALSE(lines.empty()) << what << ": the probe saw no scratch file";
        std::istringstream in(lines);
        std::string step;
        unsigned mode = 0;
        while (in >> step >> std::oct >> mode)
            EXPECT_EQ(mode & 077u, 0u) << what << ": " << step << " " << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::lstat((folder / "out").c_str(), &st), 0) << what;
        EXPECT_EQ(st.st_mode & 07777, r.final_mode) << what;
        EXPECT_EQ(read_file(folder / "out") == cipher_, r.status == 0) << what;
        fs::remove(folder / "out");
        fs::remove(log);
    }
}

// The output's folder is looked up once: a folder renamed and replaced by a link while brodix writes does not
// move the output into the link's target, where the name leads now.
TEST(SharedFolderSwap, AFolderSwappedWhileWritingLeavesTheOutputWhereItWasLookedUp) {
    SKIP_UNLESS_BUILT(service::cipher);
    temp_dir base;
    const fs::path work = base / "work";
    fs::create_directories(work / "sub");
    fs::create_directory(work / "elsewhere");
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    brodix_cli::run_as_options o;
    o.in_fd = pipe_fds[0];
    o.env = {{"BRODIX_DES_KEY", key}};
    const pid_t pid = brodix_cli::start_as(
        {brodix_cli::brodix_program(), "des", "encrypt", "--quiet", "-", (work / "sub" / "out").string()}, o);
    ::close(pipe_fds[0]);
    const std::string half(1 << 16, 'h');
    ASSERT_EQ(::write(pipe_fds[1], half.data(), half.size()), static_cast<ssize_t>(half.size()));
    // Waits for the scratch file (by its existence, not by time).
    bool scratch = false;
    while (!scratch) {
        for (const auto &e : fs::directory_iterator(work / "sub")) scratch = true, (void)e;
        int status = 0;
        ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << "brodix ended before it made its scratch file";
        if (!scratch) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fs::rename(work / "sub", work / "moved");
    fs::create_directory_symlink("elsewhere", work / "sub");
    ASSERT_EQ(::write(pipe_fds[1], half.data(), half.size()), static_cast<ssize_t>(half.size()));
    ::close(pipe_fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(fs::file_size(work / "moved" / "out"), 2 * half.size());
    EXPECT_TRUE(fs::is_empty(work / "elsewhere"));
}

}  // namespace
#endif
