// brodix tempname end to end: bare and full names, the TMP and TMPDIR folders, a folder that does not exist,
// and files created with --create, also by two processes at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::service;

std::string first_line(const std::string &text) { return text.substr(0, text.find_first_of("\r\n")); }

bool is_temp_name(const std::string &name) { return name.size() == 9 && name.rfind("TMX", 0) == 0 && name[5] == '.'; }

TEST(Tempname, BareNameInAFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const auto r = run_brodix({"tempname", "--bare", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string name = first_line(r.out);
    EXPECT_TRUE(is_temp_name(name)) << name;
    EXPECT_FALSE(fs::exists(dir / name));
}

// `f=$(brodix tempname DIR); echo x > "$f"` writes into DIR from any folder: the full path is the default.
TEST(Tempname, FullNameIsAPathOfThisSystemInTheFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    temp_dir elsewhere;
    brodix_cli::scoped_cwd here(elsewhere.path());
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"tempname", dir.path().string()}, {"tempname", "--full", dir.path().string()}}) {
        const auto r = run_brodix(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path shown = first_line(r.out);
        EXPECT_TRUE(shown.is_absolute()) << shown;
        EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
        EXPECT_TRUE(fs::equivalent(shown.parent_path(), dir.path())) << shown;
    }
    EXPECT_EQ(run_brodix({"tempname", "--full", "--bare", dir.path().string()}).status, 2);
}

TEST(Tempname, WithoutAFolderTheTmpFolderIsUsed) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_env tmp("TMP", dir.path().string());
    const auto r = run_brodix({"tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path shown = first_line(r.out);
    EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
    EXPECT_TRUE(fs::equivalent(shown.parent_path(), dir.path())) << shown;
}

// The module's recorded error and the system's reason, on one line.
TEST(Tempname, AFolderThatDoesNotExistIsExplained) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string missing = (dir / "missing").string();
    const std::string file = dir.write("file", "x").string();
    const struct {
        std::string folder;
        const char *reason;
    } cases[] = {{missing, "No such file or directory"}, {file, "Not a directory"}};
    for (const auto &c : cases) {
        for (const bool create : {false, true}) {
            const auto r = run_brodix(create ? std::vector<std::string>{"tempname", "--create", c.folder}
                                             : std::vector<std::string>{"tempname", c.folder});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
            EXPECT_NE(r.err.find("cannot make a temporary name in " + c.folder + ": " + c.reason), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("A0004:0127 point 3"), std::string::npos) << r.err;
        }
    }
}

// An empty DIR names no folder; the message shows it as "" rather than a gap ("in : ...").
TEST(Tempname, AnEmptyFolderNameIsShownQuoted) {
    SKIP_UNLESS_BUILT(service::tempname);
    for (const bool create : {false, true}) {
        const auto r = run_brodix(create ? std::vector<std::string>{"tempname", "--create", ""}
                                         : std::vector<std::string>{"tempname", ""});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("cannot make a temporary name in \"\": "), std::string::npos) << r.err;
    }
}

TEST(Tempname, CreateMakesTheFileAndPrintsItsName) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    auto r = run_brodix({"tempname", "--create", "--bare", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bare = first_line(r.out);
    EXPECT_TRUE(is_temp_name(bare)) << bare;
    ASSERT_TRUE(fs::is_regular_file(dir / bare));
    EXPECT_EQ(fs::file_size(dir / bare), 0u);
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(dir / bare).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    r = run_brodix({"tempname", "--create", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path full = first_line(r.out);
    EXPECT_TRUE(fs::equivalent(full.parent_path(), dir.path())) << full;
    EXPECT_NE(full.filename().string(), bare);
    EXPECT_TRUE(fs::is_regular_file(full));
}

// Two processes at once, round after round: each gets a file of its own, as with mktemp.
TEST(Tempname, CreateFromTwoProcessesAtOnce) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    std::set<std::string> names;
    constexpr int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        brodix_cli::run_result results[2];
        std::thread other([&] { results[1] = run_brodix({"tempname", "--create", "--bare", dir.path().string()}); });
        results[0] = run_brodix({"tempname", "--create", "--bare", dir.path().string()});
        other.join();
        for (const auto &r : results) {
            ASSERT_EQ(r.status, 0) << r.err;
            names.insert(first_line(r.out));
        }
    }
    EXPECT_EQ(names.size(), 2u * rounds);
    std::size_t files = 0;
    for (const auto &e : fs::directory_iterator(dir.path())) files += names.count(e.path().filename().string());
    EXPECT_EQ(files, 2u * rounds);
}

TEST(Tempname, CreateInAFolderThatDoesNotExistFails) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const auto r = run_brodix({"tempname", "--create", (dir / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "run_as.h"

namespace {

// TMPDIR, the variable of POSIX users, is looked at after TMP and TEMP.
TEST(Tempname, WithoutTmpAndTempTheTmpdirFolderIsUsed) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", std::nullopt);
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());
    const auto r = run_brodix({"tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(fs::path(first_line(r.out)).parent_path(), dir.path())) << r.out;
}

// An empty TMPDIR counts as unset, as for the shells and mktemp: the name is made in the current folder.
TEST(Tempname, AnEmptyTmpdirCountsAsUnset) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    brodix_cli::scoped_cwd here(dir.path());
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", std::nullopt);
    // Only the child gets the empty TMPDIR: this test program keeps using its own for its scratch files.
    const auto r =
        brodix_cli::run_program({"/usr/bin/env", "TMPDIR=", brodix_cli::brodix_program(), "tempname", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::equivalent(fs::path(first_line(r.out)).parent_path(), dir.path())) << r.out;
}

// A created file whose name cannot be printed would be left behind with nobody knowing of it: it is removed again
// and the command fails.
TEST(Tempname, ACreatedFileWhoseNameCannotBePrintedIsRemoved) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    for (const bool full : {false, true}) {
        std::vector<std::string> args{"tempname", "--create", dir.path().string()};
        if (full) args.insert(args.begin() + 1, "--full");
        const auto r = run_brodix(args, {}, {"", "/dev/full"});
        EXPECT_EQ(r.status, 1) << full;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.path())) << full;
    }
}

TEST(Tempname, AFailureNamesTheVariableThatNamedTheFolder) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    const std::string missing = (dir / "missing").string();
    brodix_cli::scoped_env tmpdir("TMPDIR", dir.path().string());  // for this test program's own scratch files
    brodix_cli::scoped_env tmp("TMP", std::nullopt);
    brodix_cli::scoped_env temp("TEMP", missing);
    const auto r = run_brodix({"tempname"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("cannot make a temporary name in \"" + missing + "\" (named by TEMP): No such file or directory"),
        std::string::npos)
        << r.err;
}

TEST(Tempname, FullNameOnAnotherDriveIsShownAsAHostPath) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    fs::create_directory(dir / "sub");
    const std::string root = fs::canonical(dir.path()).string();
    brodix_cli::scoped_env drives("BRODIX1D_DRIVES", "D=" + root);
    const auto r = run_brodix({"tempname", "--full", root + "/sub"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path shown = first_line(r.out);
    EXPECT_EQ(shown.parent_path().string(), root + "/sub") << r.out;
    EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
}

// The working folder is read only where the folder rests on it: from a long one, a name in a folder given by its
// full path is made, created, and every check of selftest passes.
TEST(Tempname, FromAWorkingFolderOfMoreThanThreeHundredBytes) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    temp_dir target;
    const fs::path deep = dir.make_deep_folder();
    ASSERT_GT(deep.string().size(), 300u);
    brodix_cli::scoped_cwd here(deep);
    brodix_cli::scoped_env tmp("TMP", target.path().string());
    for (const char *option : {"--bare", "--full", "--create"}) {
        const auto r = run_brodix({"tempname", option, target.path().string()});
        ASSERT_EQ(r.status, 0) << option << ": " << r.err;
        const fs::path shown = first_line(r.out);
        EXPECT_TRUE(is_temp_name(shown.filename().string())) << shown;
        EXPECT_EQ(fs::exists(target.path() / shown.filename()), std::string(option) == "--create") << shown;
    }
    const auto r = run_brodix({"selftest"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("selftest: all checks OK"), std::string::npos) << r.out;
}

// A folder whose full path leaves no room for a name in the module's 259 bytes: the message says so, beside the
// errors that the module recorded.
TEST(Tempname, AFolderTooLongForANameSaysSo) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    // 255 bytes as a path of this system; "C:" in front in the module's form.
    const std::string base = fs::canonical(dir.path()).string() + "/";
    ASSERT_LT(base.size(), 200u);
    const fs::path folder = base + std::string(254 - base.size(), 'x');
    fs::create_directory(folder);
    ASSERT_EQ(folder.string().size(), 254u);
    brodix_cli::scoped_env drives("BRODIX1D_DRIVES", std::nullopt);
    const auto r = run_brodix({"tempname", folder.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot make a temporary name in " + folder.string() +
                         ": its full path is 256 bytes long, too long for a full name of at most 259 bytes"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("A0004:0127 point 5"), std::string::npos) << r.err;
    // The bare name still fits.
    const auto bare = run_brodix({"tempname", "--bare", folder.string()});
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_TRUE(is_temp_name(first_line(bare.out))) << bare.out;
}

// The names that a name made from a process number would take: "TMX", a candidate character (0, a to z), the
// low 20 bits of the number in groups of five (least significant first, as 0 to 9 and a to v), a dot after the
// first group.
std::vector<std::string> process_number_names(pid_t pid) {
    const auto n = static_cast<unsigned>(pid);
    const auto digit = [](unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)); };
    std::vector<std::string> names;
    for (char c : std::string("0abcdefghijklmnopqrstuvwxyz"))
        names.push_back(std::string("TMX") + c + digit(n & 31U) + '.' + digit((n >> 5) & 31U) + digit((n >> 10) & 31U) +
                        digit((n >> 15) & 31U));
    return names;
}

// Another user of a shared folder who knows the number of a process that is about to ask for a name takes every
// name that could be worked out from it; the process still creates a file of its own there.
TEST(Tempname, NamesWorkedOutFromTheProcessNumberDoNotStopCreate) {
    SKIP_UNLESS_BUILT(service::tempname);
    temp_dir dir;
    fs::permissions(dir.path(), fs::perms(01777));  // shared, as /tmp is
    // The child waits on a pipe before it becomes brodix, so that its number is known first.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    brodix_cli::run_as_options waiting;
    waiting.in_fd = gate[0];
    const pid_t pid = brodix_cli::start_as({"/bin/sh", "-c", "read go && exec \"$0\" tempname --create --bare \"$1\"",
                                            brodix_cli::brodix_program(), dir.path().string()},
                                           waiting);
    ::close(gate[0]);
    const std::vector<std::string> taken = process_number_names(pid);
    std::vector<std::string> plant{"/bin/sh", "-c", "cd \"$0\" && touch \"$@\"", dir.path().string()};
    plant.insert(plant.end(), taken.begin(), taken.end());
    brodix_cli::run_as_options other;
    if (::geteuid() == 0) other.uid = 61004;  // a second user where this test may become one
    const auto planted = brodix_cli::run_as(plant, other);
    ASSERT_EQ(planted.status, 0) << planted.err;
    ASSERT_EQ(::write(gate[1], "go\n", 3), 3);
    ::close(gate[1]);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    // The planted names, untouched, and one new file of this user's.
    std::vector<fs::path> created;
    for (const auto &e : fs::directory_iterator(dir.path()))
        if (std::find(taken.begin(), taken.end(), e.path().filename().string()) == taken.end())
            created.push_back(e.path());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(is_temp_name(created[0].filename().string())) << created[0];
    struct stat st;
    ASSERT_EQ(::lstat(created[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    for (const std::string &name : taken) EXPECT_EQ(fs::file_size(dir / name), 0u) << name;
}
}  // namespace
#endif
