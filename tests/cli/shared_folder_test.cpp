// brodix des writing into a folder that other users can write (a sticky folder of mode 1777, as /tmp): two
// users who need not exist in the system's lists, a victim and an attacker, and root, each run brodix, with
// links and files planted by the attacker.  Whatever the system's own link and file protections are set to,
// brodix follows no link and writes no existing file of another user there, changes nothing outside the
// caller's own files, and its scratch file grants nothing to anyone but its owner until it has replaced the
// target.  Needs root (to act as the users); skipped otherwise.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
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

// The new file's mode at the moment it is renamed over the target or removed (a failed replacement) grants
// nothing that the target's mode (or, for a new target, the mode of any new file) does not; and a replacement is
// followed by a flush of the folder, so that a power failure cannot bring the old file back.  Both with a file
// without a name and, where the file system makes none (the probe says so), with a named scratch file.
TEST_F(SharedFolder, TheNewFileGrantsNothingBeyondTheTargetAndTheFolderIsFlushedAfterTheReplacement) {
    struct row {
        std::optional<uid_t> caller;
        const char *folder;
        std::optional<uid_t> file_owner;  // nullopt: no file yet
        int status;
        mode_t final_mode;
    };
    const row rows[] = {
        {std::nullopt, "kept", keeper, 0, 0644},  // replaced, the keeper's again
        {victim, "kept", keeper, 1, 0666},        // the sticky folder keeps the keeper's file: the rename fails
        {victim, "shared", victim, 0, 0664},
        {victim, "shared", std::nullopt, 0, 0644},  // new, under the umask 022
    };
    for (const bool unnamed : {true, false})
        for (const row &r : rows) {
            const std::string what = who(r.caller) + " writes " +
                                     (r.file_owner ? "a file of " + who(*r.file_owner) : "a new file") + " in " +
                                     r.folder + (unnamed ? "" : " (no unnamed files)");
            const fs::path folder = base_ / r.folder;
            if (r.file_owner) plant_file(folder / "out", *r.file_owner, r.final_mode, "old\n");
            const fs::path log = base_ / "scratch.log";
            plant_file(log, r.caller.value_or(0), 0600, "");
            const mode_t old_mask = ::umask(022);
            const auto result = brodix(
                r.caller, {"des", "encrypt", "--quiet", (home(victim) / "data").string(), (folder / "out").string()},
                {{"LD_PRELOAD", (bin_ / "libcli_scratch_probe.so").string()},
                 {"BRODIX_TEST_SCRATCH_LOG", log.string()},
                 {"BRODIX_TEST_NO_UNNAMED_FILES", unnamed ? "" : "1"},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
            ::umask(old_mask);
            EXPECT_EQ(result.status, r.status) << what << ": " << result.err;
            const std::string lines = read_file(log);
            EXPECT_FALSE(lines.empty()) << what << ": the probe saw no scratch file";
            std::istringstream in(lines);
            std::string step, last;
            unsigned mode = 0;
            bool flushed_after_rename = false;
            while (in >> step >> std::oct >> mode) {
                if (step != "sync-folder") {
                    EXPECT_EQ(mode & ~r.final_mode, 0u) << what << ": " << step << " " << std::oct << mode;
                }
                if (step == "sync-folder" && (last == "rename" || last == "link")) flushed_after_rename = true;
                last = step;
            }
            EXPECT_EQ(flushed_after_rename, r.status == 0) << what << ": " << lines;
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
    const std::string half(1 << 16, 'h');
    ASSERT_EQ(::write(pipe_fds[1], half.data(), half.size()), static_cast<ssize_t>(half.size()));
    // Waits until brodix has read the first half (by the pipe, not by time): its new file exists by then.
    for (;;) {
        int unread = 0;
        ASSERT_EQ(::ioctl(pipe_fds[0], FIONREAD, &unread), 0);
        if (unread == 0) break;
        int status = 0;
        ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << "brodix ended before it read its input";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(pipe_fds[0]);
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

// An access list as the kernel stores it in the extended attribute (version 2, then tag, permissions and id of
// each entry, in the order of their tags), so that the tests need no library of their own for it.
struct acl_entry {
    std::uint16_t tag;  // 1 owner, 2 user, 4 owning group, 8 group, 0x10 mask, 0x20 others
    std::uint16_t perm;
    std::uint32_t id;
};
std::string acl_bytes(const std::vector<acl_entry> &entries) {
    std::string out(4, '\0');
    out[0] = 2;
    for (const acl_entry &e : entries) {
        char b[8];
        std::memcpy(b, &e.tag, 2);
        std::memcpy(b + 2, &e.perm, 2);
        std::memcpy(b + 4, &e.id, 4);
        out.append(b, 8);
    }
    return out;
}
constexpr std::uint32_t no_id = 0xFFFFFFFF;
const char *const access_list = "system.posix_acl_access";
const char *const default_list = "system.posix_acl_default";

// The value of an extended attribute, or nullopt where the file has none.
std::optional<std::string> attribute(const fs::path &p, const char *name) {
    char buf[1024];
    const ssize_t n = ::lgetxattr(p.c_str(), name, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

// The user may read the file (the system's answer, as that user).
bool can_read(uid_t user, const fs::path &p) {
    brodix_cli::run_as_options o;
    o.uid = user;
    return brodix_cli::run_as({"/bin/cat", p.string()}, o).status == 0;
}

class Protections : public SharedFolder {
protected:
    void SetUp() override {
        SharedFolder::SetUp();
        if (IsSkipped()) return;
        make_folder(base_ / "own", victim, 0755);
        plant_file(base_ / "own" / "probe", victim, 0600, "");
        if (::setxattr((base_ / "own" / "probe").c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the test folder's file system keeps no extended attributes: " << std::strerror(errno);
        fs::remove(base_ / "own" / "probe");
    }
    fs::path own_ = base_ / "own";
};

// The replacement has the old file's access list and other extended attributes: whom the list denies stays
// denied, whom it grants stays granted, whoever writes it (the file's owner, or root for another's file).
TEST_F(Protections, AReplacementKeepsTheAccessListAndTheExtendedAttributes) {
    struct row {
        std::optional<uid_t> caller;
        gid_t group;
    };
    // 0640 whose group bits are the list's mask: the owning group is denied, the attacker may read.
    const std::string list =
        acl_bytes({{1, 6, no_id}, {2, 4, attacker}, {4, 0, no_id}, {0x10, 4, no_id}, {0x20, 0, no_id}});
    for (const row &r : {row{victim, victim}, row{std::nullopt, keeper}}) {
        const std::string what = who(r.caller) + " writes a file with a list";
        const fs::path a = own_ / "a";
        plant_file(a, victim, 0640, "old text");
        ASSERT_EQ(::chown(a.c_str(), victim, r.group), 0);
        ASSERT_EQ(::setxattr(a.c_str(), access_list, list.data(), list.size(), 0), 0) << std::strerror(errno);
        ASSERT_EQ(::setxattr(a.c_str(), "user.origin", "kept", 4, 0), 0);
        const auto result =
            brodix(r.caller, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), a.string()});
        EXPECT_EQ(result.status, 0) << what << ": " << result.err;
        EXPECT_NE(read_file(a), "old text") << what;
        EXPECT_EQ(attribute(a, access_list), list) << what;
        EXPECT_EQ(attribute(a, "user.origin"), "kept") << what;
        EXPECT_FALSE(can_read(keeper, a)) << what;  // keeper's group owns the second file: the list denies it
        EXPECT_TRUE(can_read(attacker, a)) << what;
        fs::remove(a);
    }
}

// A folder's default list is for new files: a file that replaces an old one grants nobody what the old one did
// not, whatever the folder's default list grants.
TEST_F(Protections, AFoldersDefaultListGrantsNothingToAReplacement) {
    const fs::path a = own_ / "a";
    plant_file(a, victim, 0640, "old text");
    const std::string defaults =
        acl_bytes({{1, 7, no_id}, {2, 7, keeper}, {4, 5, no_id}, {0x10, 7, no_id}, {0x20, 5, no_id}});
    ASSERT_EQ(::setxattr(own_.c_str(), default_list, defaults.data(), defaults.size(), 0), 0) << std::strerror(errno);
    ASSERT_FALSE(can_read(keeper, a));
    const auto result = brodix(victim, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), a.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_file(a), "old text");
    EXPECT_FALSE(can_read(keeper, a));
    EXPECT_EQ(attribute(a, access_list), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A new file in that folder has the default list, as any new file there.
    const fs::path b = own_ / "b";
    const auto made = brodix(victim, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), b.string()});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(attribute(b, access_list), std::nullopt);
}

// A file that the caller could not open for writing (read-only, or another's) is refused before anything is
// written, also in place; root writes where the system lets it.
TEST_F(Protections, AFileTheCallerMayNotWriteIsRefused) {
    struct row {
        std::optional<uid_t> caller;
        uid_t owner;
        mode_t mode;
        bool in_place;
        bool written;
    };
    const row rows[] = {
        {victim, victim, 0444, false, false},      {victim, 0, 0644, false, false},
        {victim, victim, 0444, true, false},       {std::nullopt, victim, 0444, true, true},
        {std::nullopt, victim, 0444, false, true},
    };
    for (const row &r : rows) {
        const std::string what = who(r.caller) + " writes a file of " + who(r.owner) + " of mode " +
                                 std::to_string(r.mode) + (r.in_place ? " in place" : "");
        const fs::path out = own_ / "out";
        plant_file(out, r.owner, r.mode, "old text");
        const auto before = tree_state(base_.path());
        creations made(own_);
        const auto result =
            r.in_place
                ? brodix(r.caller, {"des", "encrypt", "--quiet", "-i", out.string()})
                : brodix(r.caller, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), out.string()});
        if (r.written) {
            EXPECT_EQ(result.status, 0) << what << ": " << result.err;
            EXPECT_NE(read_file(out), "old text") << what;
            struct stat st {};
            ASSERT_EQ(::stat(out.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, r.owner) << what;
            EXPECT_EQ(st.st_mode & 07777, r.mode) << what;
        } else {
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << what << ": " << result.err;
            EXPECT_EQ(tree_state(base_.path()), before) << what;
            EXPECT_EQ(made.names(), std::vector<std::string>{}) << what;
        }
        fs::remove(out);
    }
}

// In a set-group-ID folder a file whose group the caller cannot give takes the folder's group: what the old
// mode granted to the old group is not granted to the folder's.
TEST_F(Protections, AGroupThatCannotBeKeptGetsNothing) {
    const fs::path folder = base_ / "team";
    make_folder(folder, victim, 02775);
    ASSERT_EQ(::chown(folder.c_str(), victim, keeper), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    // With an access list the owning group's entry is emptied; the named user keeps what the list gave.
    const std::string list =
        acl_bytes({{1, 6, no_id}, {2, 4, attacker}, {4, 4, no_id}, {0x10, 4, no_id}, {0x20, 0, no_id}});
    for (const bool with_list : {false, true}) {
        const std::string what = with_list ? "with an access list" : "by its mode";
        const fs::path a = folder / "a";
        plant_file(a, victim, 0640, "old text");
        ASSERT_EQ(::chown(a.c_str(), victim, attacker), 0);  // a group that the victim is not in
        if (with_list) {
            ASSERT_EQ(::setxattr(a.c_str(), access_list, list.data(), list.size(), 0), 0);
        }
        const auto result = brodix(victim, {"des", "decrypt", "--quiet", (home(victim) / "data").string(), a.string()});
        EXPECT_EQ(result.status, 0) << what << ": " << result.err;
        struct stat st {};
        ASSERT_EQ(::stat(a.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, static_cast<gid_t>(keeper)) << what;
        if (!with_list) {
            EXPECT_EQ(st.st_mode & 070, 0u) << std::oct << st.st_mode;
        }
        EXPECT_FALSE(can_read(keeper, a)) << what;
        EXPECT_EQ(can_read(attacker, a), with_list) << what;
        fs::remove(a);
    }
}

// In place, a file with other names is refused (they would keep the old text), saying how many.
TEST_F(Protections, InPlaceRefusesAFileWithOtherLinks) {
    const fs::path h = own_ / "h";
    plant_file(h, victim, 0600, "plaintext");
    fs::create_hard_link(h, own_ / "second");
    fs::create_hard_link(h, own_ / "third");
    const auto before = tree_state(base_.path());
    auto result = brodix(victim, {"des", "encrypt", "--quiet", "--pad", "-i", h.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("2 other links"), std::string::npos) << result.err;
    EXPECT_EQ(tree_state(base_.path()), before);
    fs::remove(own_ / "third");
    result = brodix(victim, {"des", "encrypt", "--quiet", "--pad", "-i", h.string()});
    EXPECT_NE(result.err.find("1 other link "), std::string::npos) << result.err;
    EXPECT_EQ(read_file(own_ / "second"), "plaintext");
}

// A planted link to another process's descriptors is a link of another user like any: not followed.
TEST_F(SharedFolder, APlantedLinkToAProcessesDescriptorsIsNotFollowed) {
    const fs::path theirs = home(attacker) / "mine", roots = base_ / "root-file";
    plant_file(theirs, attacker, 0600, "attacker\n");
    plant_file(roots, 0, 0644, "root\n");
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    brodix_cli::run_as_options o;
    o.uid = attacker;
    o.in_fd = pipe_fds[0];
    const pid_t holder =
        brodix_cli::start_as({"/bin/sh", "-c", "exec 3<" + roots.string() + " 4>>" + theirs.string() + "; read x"}, o);
    ::close(pipe_fds[0]);
    const fs::path fd4 = fs::path("/proc") / std::to_string(holder) / "fd" / "4";
    while (!fs::exists(fd4)) {
        int status = 0;
        ASSERT_NE(waitpid(holder, &status, WNOHANG), holder) << "the holder ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    plant_link(base_ / "shared" / "job", attacker, fs::path("/proc") / std::to_string(holder) / "fd");
    for (const char *fd : {"4", "3"}) {
        const auto result = brodix(std::nullopt, {"des", "decrypt", "--quiet", (home(victim) / "data").string(),
                                                  (base_ / "shared" / "job" / fd).string()});
        EXPECT_EQ(result.status, 1) << fd;
        EXPECT_NE(result.err.find("symbolic link of another user"), std::string::npos) << fd << ": " << result.err;
    }
    ::close(pipe_fds[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_EQ(read_file(theirs), "attacker\n");
    EXPECT_EQ(read_file(roots), "root\n");
}

// /proc/PID/root leads into the process's own mount namespace: the file written is the one that the process
// sees there, not the one of the same name outside it.
TEST(ProcessLinks, AProcessRootLeadsWhereTheKernelLeads) {
    if (::geteuid() != 0) GTEST_SKIP() << "makes a mount namespace, which needs root";
    SKIP_UNLESS_BUILT(service::cipher);
    temp_dir base;
    const fs::path inside = base / "srv", conf = inside / "app.conf", ready = base / "ready";
    fs::create_directory(inside);
    write_text(conf, "hosthost");
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // A private mount namespace with a file system of its own over `inside`; then it waits.
        ::close(pipe_fds[1]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", inside.c_str(), "tmpfs", 0, nullptr) != 0)
            _exit(3);
        const int fd = ::open(conf.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || ::write(fd, "nsnsnsns", 8) != 8 || ::close(fd) != 0) _exit(4);
        const int r = ::open(ready.c_str(), O_WRONLY | O_CREAT, 0644);
        if (r < 0) _exit(5);
        char c;
        (void)!::read(pipe_fds[0], &c, 1);
        _exit(0);
    }
    ::close(pipe_fds[0]);
    while (!fs::exists(ready)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) GTEST_SKIP() << "no private mount namespace here: " << status;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const fs::path through = fs::path("/proc") / std::to_string(pid) / "root" / conf.relative_path();
    ASSERT_EQ(read_file(through), "nsnsnsns");
    brodix_cli::scoped_env key_env("BRODIX_DES_KEY", key);
    auto r = brodix_cli::run_brodix({"des", "encrypt", "--quiet", "-i", through.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string encrypted = read_file(through);
    EXPECT_NE(encrypted, "nsnsnsns");
    EXPECT_EQ(read_file(conf), "hosthost");
    r = brodix_cli::run_brodix({"des", "decrypt", "--quiet", "-i", through.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(through), "nsnsnsns");
    EXPECT_EQ(read_file(conf), "hosthost");
    ::close(pipe_fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace
#endif
