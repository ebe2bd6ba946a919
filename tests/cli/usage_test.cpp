// Help texts, bad arguments and a module that cannot be loaded.
#include <gtest/gtest.h>

#include <regex>

#include "run_brodix.h"
#include "temp_dir.h"

namespace {

using brodix_cli::line_count;
using brodix_cli::run_brodix;

// Runs the brodix command line through run_brodix with different arguments and checks its exit
// status, standard output and standard error together. The tests hold the program to three
// outcomes: status 0 for help and version texts, 2 for arguments or a key it refuses, and 1 when
// the arguments are good but the work fails. Where a DES key matters, a scoped_env object sets or
// removes BRODIX_DES_KEY before the program runs, so it must stay in scope until the run is over.
// Tests for one platform only stand between _WIN32 conditions.
TEST(Usage, HelpListsEveryCommand) {
    const auto r = run_brodix({"--help"});
    EXPECT_EQ(r.status, 0);
    // The newline, two spaces and closing space tie the match to an indented entry of the list, so
    // a command merely mentioned in a sentence does not count.
    for (const char *command : {"crc", "des", "tempname", "info", "path", "selftest"})
        EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    EXPECT_EQ(r.err, "");
}

// Whole texts are compared, so the two spellings cannot drift apart, neither for the overview nor
// for a command.
TEST(Usage, ShortHelpIsHelp) {
    const auto r = run_brodix({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, run_brodix({"--help"}).out);
    EXPECT_EQ(run_brodix({"crc", "-h"}).out, run_brodix({"crc", "--help"}).out);
}

TEST(Usage, EachCommandHasItsOwnHelp) {
    for (const char *command : {"crc", "des", "tempname", "info", "path", "selftest"}) {
        // The first element spells out its type because the loop deduces the element type from it;
        // the bare braces after it could not supply one.
        for (const auto &args : {std::vector<std::string>{command, "--help"}, {"help", command}, {command, "-h"}}) {
            const auto r = run_brodix(args);
            EXPECT_EQ(r.status, 0) << command;
            // rfind with position 0 can match only at the start, so this is a prefix test: a usage
            // line further down gives npos and fails.
            EXPECT_EQ(r.out.rfind(std::string("usage: brodix ") + command, 0), 0u) << r.out;
        }
    }
}

// Each phrase is searched for as one unbroken string, so a help text rewrapped in the middle of a
// phrase fails here even though its wording is the same.
TEST(Usage, DesHelpNamesTheChoicesForAPartialBlockAndTheOutput) {
    const auto r = run_brodix({"des", "--help"});
    for (const char *words : {"--pad", "PKCS#7", "--keep-tail", "copied unchanged", "--in-place", "standard output",
                              "BRODIX_DES_KEY", "cannot catch a wrong IV", "a checksum or a MAC"})
        EXPECT_NE(r.out.find(words), std::string::npos) << words << "\n" << r.out;
}

// Every help text fits a terminal of 80 columns, as the manual does (a character is a column: the texts are
// plain text without tabs).  The Windows build's texts are checked where its tests run.
TEST(Usage, EveryHelpTextFitsEightyColumns) {
    std::vector<std::vector<std::string>> helps{{"--help"}, {"help"}};
    for (const char *command : {"crc", "des", "tempname", "info", "path", "selftest"})
        helps.push_back({command, "--help"});
    for (const auto &args : helps) {
        const auto r = run_brodix(args);
        // A help that fails ends the test here, since measuring its output would say nothing about
        // the help text.
        ASSERT_EQ(r.status, 0) << args[0] << r.err;
        std::size_t start = 0;
        // A final newline leaves start equal to the size, so no empty last line is counted.
        // Without one the last line still is: in "ab\ncd" the second search finds nothing, end
        // becomes 5 and start 6, which ends the loop.
        for (int number = 1; start < r.out.size(); ++number) {
            std::size_t end = r.out.find('\n', start);
            if (end == std::string::npos) end = r.out.size();
            std::string line = r.out.substr(start, end - start);
            start = end + 1;
            // The carriage return of a CR LF line end takes no column.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::size_t columns = 0;
            // Counts the bytes that do not continue a UTF-8 character. For the bytes C3 A9, C3
            // masks to C0 and counts, A9 masks to 80 and does not, so the pair is one column.
            for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << args[0] << " line " << number << ": " << line;
            // A tab would count as one column above but take more on a terminal, so the limit
            // holds only without tabs.
            EXPECT_EQ(line.find('\t'), std::string::npos) << args[0] << " line " << number;
        }
    }
}

// An argument list that must be refused, and a part of the message that must appear on standard
// error.
struct bad_case {
    std::vector<std::string> args;
    const char *says;
};

// The help that a usage error points to: the command's own, or the overview before a command is known.
std::string help_pointer(const std::vector<std::string> &args) {
    // Only the first argument decides: {"--colour", "info"} gets the general pointer although a
    // command follows the option.
    for (const char *command : {"crc", "des", "tempname", "info", "path", "selftest"})
        if (!args.empty() && args[0] == command) return std::string(" (see brodix ") + command + " --help)";
    return " (see brodix --help)";
}

TEST(Usage, BadArgumentsGiveOneLineAndStatus2) {
    // The files named here, such as f and l, are not created by the test: the expected message is
    // about the arguments, not about a file. A new case needs no pointer of its own, as
    // help_pointer derives it from the arguments.
    const bad_case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"--colour", "info"}, "unknown option --colour"},
        {{"--module"}, "--module needs a value"},
        {{"-x", "info"}, "unknown option -x"},
        {{"crc"}, "at least one FILE"},
        {{"crc", "--mode", "8", "f"}, "--mode must be a number from 0 to 7"},
        {{"crc", "--mode", "x", "f"}, "--mode must be a number from 0 to 7"},
        {{"crc", "f", "--mode"}, "--mode needs a value"},
        {{"crc", "--mode", "1", "--all", "f"}, "not both"},
        {{"crc", "--all=yes", "f"}, "--all takes no value"},
        {{"crc", "--mode", "", "f"}, "--mode must be a number from 0 to 7"},
        {{"crc", "--mode", "-1", "f"}, "--mode must be a number from 0 to 7"},
        {{"crc", "--mode", "008", "f"}, "--mode must be a number from 0 to 7, not \"008\""},
        {{"crc", "--check"}, "crc --check needs a LIST"},
        {{"crc", "--check", "--value", "l"}, "--check takes the modes from the list"},
        {{"tempname", "--create=1"}, "--create takes no value"},
        {{"des"}, "encrypt or decrypt"},
        {{"des", "scramble", "f"}, "encrypt or decrypt, not \"scramble\""},
        {{"des", "encrypt"}, "needs an input file"},
        {{"des", "encrypt", "a", "b", "c"}, "at most one OUT"},
        {{"des", "encrypt", "--key", "0123456789ABCDEF", "f"}, "not taken from the command line"},
        {{"des", "encrypt", "-x", "f"}, "unknown option -x"},
        {{"des", "encrypt", "--pad", "--keep-tail", "f"}, "--pad or --keep-tail, not both"},
        {{"des", "encrypt", "--iv", "0000000000000000", "f"}, "--iv applies to --cbc only"},
        {{"des", "encrypt", "--cbc", "--iv", "00112233", "f"}, "--iv must be 16 hex digits"},
        {{"des", "encrypt", "--cbc", "--iv", "00112233445566GG", "f"}, "--iv must be 16 hex digits"},
        {{"tempname", "a", "b"}, "at most one DIR"},
        {{"tempname", "--fill"}, "unknown option --fill"},
        {{"path", "x"}, "takes no arguments"},
        {{"info", "x"}, "takes no arguments"},
        {{"selftest", "x"}, "takes no arguments"},
        {{"--version", "extra"}, "--version takes nothing after it, not \"extra\""},
    };
    // Keeps the des cases independent of a key in the environment of whoever runs the tests.
    brodix_cli::scoped_env no_key("BRODIX_DES_KEY", std::nullopt);
    for (const bad_case &c : cases) {
        const auto r = run_brodix(c.args);
        // The joined arguments identify the failing case, as the checks let the loop go on to the
        // next one.
        std::string shown;
        for (const auto &a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(line_count(r.err), 1) << shown << r.err;
        EXPECT_EQ(r.err.rfind("brodix: ", 0), 0u) << shown << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << r.err;
        // Cut at the first CR or LF, so that the pointer can be compared with the end of the text
        // under either line ending.
        const std::string line = r.err.substr(0, r.err.find_first_of("\r\n"));
        const std::string pointer = help_pointer(c.args);
        // The length is tested first because the subtraction is unsigned: for a shorter line it
        // would wrap and substr would throw. The strict comparison also demands some message
        // before the pointer.
        EXPECT_TRUE(line.size() > pointer.size() && line.substr(line.size() - pointer.size()) == pointer)
            << shown << r.err;
    }
}

// The expected text names the variable and does not repeat its value.
TEST(Usage, ABadKeyInTheEnvironmentIsAUsageError) {
    brodix_cli::scoped_env bad("BRODIX_DES_KEY", "not a key");
    const auto r = run_brodix({"des", "encrypt", "in"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("BRODIX_DES_KEY holds no key: 16 hex digits expected (see brodix des --help)"),
              std::string::npos)
        << r.err;
}

#if !defined(_WIN32)
// Help, version and results that cannot be written are failures of the work, not successes, and every command
// says so in the same words, with the system's reason.
TEST(Usage, AFailedWriteOfStandardOutputIsStatus1) {
    brodix1d::testing::temp_dir dir;
    // Eight bytes make one whole DES block, so the des run below needs neither --pad nor
    // --keep-tail.
    const std::string digits = dir.write("digits", "12345678").string();
    // The program's own listing becomes the input of --check, so that run has matching sums and
    // can fail only on its output.
    const auto listing = run_brodix({"crc", "--all", digits});
    ASSERT_EQ(listing.status, 0) << listing.err;
    const std::string sums = dir.write("sums", listing.out).string();
    // Without a valid key the des run would end with status 2 before it had anything to write.
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    for (const auto &args : {std::vector<std::string>{"--help"},
                             {"crc", "--help"},
                             {"--version"},
                             {"path"},
                             {"info"},
                             {"selftest"},
                             {"crc", "--all", digits},
                             {"crc", "--check", sums},
                             {"tempname", dir.path().string()},
                             {"des", "encrypt", digits}}) {
        // On Linux every write to /dev/full fails with "no space left on device", so the failure
        // needs no full disk.
        const auto r = run_brodix(args, {}, {"", "/dev/full"});
        EXPECT_EQ(r.status, 1) << args[0] << " " << args.back();
        // The whole of standard error is compared, so a second message or different wording for
        // one command fails too.
        EXPECT_EQ(r.err, "brodix: cannot write standard output: No space left on device\n") << args[0];
    }
}
#endif

TEST(Usage, DesWithoutAnyKeyIsAUsageError) {
    brodix_cli::scoped_env no_key("BRODIX_DES_KEY", std::nullopt);
    const auto r = run_brodix({"des", "encrypt", "in"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("des needs a key"), std::string::npos) << r.err;
}

// The status is 1, not 2: the arguments are well formed and the failure comes from the work
// itself.
TEST(Usage, AModuleThatCannotBeLoadedIsNamed) {
    const auto r = run_brodix({"--module", "no-such-module.bin", "info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot load the module"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no-such-module.bin"), std::string::npos) << r.err;
}

#if defined(_WIN32)
// The Windows build speaks of Windows: no signals, no shell's 128 + N, no inodes, links or POSIX paths, and
// examples for its command prompt.
TEST(Usage, TheWindowsHelpSpeaksOfWindows) {
    for (const auto &args : {std::vector<std::string>{"--help"},
                             {"crc", "--help"},
                             {"des", "--help"},
                             {"tempname", "--help"},
                             {"selftest", "--help"}}) {
        const auto r = run_brodix(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // These are case-sensitive substrings: "SIG" also catches names such as SIGINT, and "$("
        // catches a POSIX shell's command substitution in an example.
        for (const char *words : {"signal", "SIG", "128 + N", "inode", "symbolic link", "FIFO", "/dev/", "/proc/",
                                  "/var/tmp", "/tmp", "TMPDIR", "$("})
            EXPECT_EQ(r.out.find(words), std::string::npos) << args[0] << ": " << words;
    }
    EXPECT_NE(run_brodix({"tempname", "--help"}).out.find("%TEMP%"), std::string::npos);
    EXPECT_NE(run_brodix({"--help"}).out.find("Ctrl+C"), std::string::npos);
}

// A module that cannot be loaded is explained in the system's words, not by a bare error number.
TEST(Usage, TheWindowsLoaderFailureIsExplainedInWords) {
    const auto r = run_brodix({"--module", "no-such-module.bin", "info"});
    EXPECT_EQ(r.status, 1);
    // After the file name there must be text that begins with a letter, and then the number in
    // parentheses. "no-such-module.bin: Not found. (error 126)" matches; "no-such-module.bin:
    // (error 126)" does not.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("no-such-module\\.bin: [A-Za-z][^(]* \\(error [0-9]+\\)")))
        << r.err;
}
#endif

// Only the start of the line is fixed, so a new version number needs no change here.
TEST(Usage, VersionIsPrinted) {
    const auto r = run_brodix({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("brodix ", 0), 0u) << r.out;
}

}  // namespace
