// brodix crc and the names in its lists and messages: names with a line end or a backslash escaped in the
// listing and read back by --check, lists with CRLF line ends, lists without a listing line, malformed lines and
// unreadable files each reported apart, control characters never shown raw, and standard input of any kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::line_count;
using brodix_cli::run_brodix;
using brodix_cli::service;

// Standard error without the carriage returns that Windows puts before each line end.
std::string lines_of(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::size_t occurrences(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class CrcCheck : public ::testing::Test {
protected:
    void SetUp() override { SKIP_UNLESS_BUILT(service::file_crc); }
    temp_dir dir_;
    brodix_cli::scoped_cwd here_{dir_.path()};
};

TEST_F(CrcCheck, AListWithCrlfLineEndsIsAccepted) {
    dir_.write("a", "123456789");
    dir_.write("b", "other");
    const auto listing = run_brodix({"crc", "--all", "a", "b"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::string crlf;
    for (const char c : listing.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dir_.write("sums", crlf);
    const auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, " OK\n"), 16u) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CrcCheck, AListWithoutAnyListingLineIsAnError) {
    // (A list of lines that are all malformed has each of them reported instead.)
    for (const std::string &text : {std::string(), std::string("\n\r\n"), std::string("\xEF\xBB\xBF\n")}) {
        dir_.write("sums", text);
        const auto r = run_brodix({"crc", "--check", "sums"});
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("brodix: sums holds no line of \"brodix crc\""), std::string::npos) << r.err;
    }
}

TEST_F(CrcCheck, AMalformedLineIsReportedApartFromTheChecksums) {
    dir_.write("a", "123456789");
    const auto listing = run_brodix({"crc", "--mode", "3", "a"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    dir_.write("sums", listing.out + "BD06D8DA  mode 3  not the label  a\n");
    const auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a: mode 3 OK\n");
    EXPECT_EQ(lines_of(r.err), "brodix: sums line 2 is not a line of \"brodix crc\"\n");
}

// One bad line, one line on standard error: a list whose only line is malformed is not also "a list without
// a listing line", and no count repeats a single report.  Several get their count.
TEST_F(CrcCheck, EachBadLineGivesOneLineOnStandardError) {
    dir_.write("sums", "garbage\n");
    auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err), "brodix: sums line 1 is not a line of \"brodix crc\"\n");
    dir_.write("sums", "garbage\nmore garbage\n");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 3) << r.err;
    EXPECT_NE(lines_of(r.err).find("brodix: 2 lines are not lines of \"brodix crc\"\n"), std::string::npos) << r.err;
}

// A NUL byte inside a line would cut the name short and check another file: the line is malformed.
TEST_F(CrcCheck, ANulInsideALineIsMalformed) {
    dir_.write("digits", "123456789");
    const auto listing = run_brodix({"crc", "digits"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::string line = listing.out.substr(0, listing.out.find('\n'));
    line += std::string("\0garbage", 8);
    dir_.write("sums", line + "\n");
    const auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines_of(r.err), "brodix: sums line 1 is not a line of \"brodix crc\"\n");
}

// A list and a key file saved by an editor that starts UTF-8 text with a byte-order mark.
TEST_F(CrcCheck, AByteOrderMarkAtTheStartIsSkipped) {
    dir_.write("digits", "123456789");
    const auto listing = run_brodix({"crc", "--all", "digits"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    dir_.write("sums", "\xEF\xBB\xBF" + listing.out);
    auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, " OK\n"), 8u) << r.out;
    // Only at the start: elsewhere it is part of a line.
    dir_.write("sums", listing.out + "\xEF\xBB\xBF" + listing.out);
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sums line 9 is not a line"), std::string::npos) << r.err;

    if (!brodix_cli::service_built(service::cipher)) return;
    const std::string key = dir_.write("key.hex",
                                       "\xEF\xBB\xBF"
                                       "0123456789ABCDEF\r\n")
                                .string();
    r = run_brodix({"des", "encrypt", "--key-file", key, "-"}, "Now is the time for all ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 24u);
}

// The listing of `brodix crc -` names "-": checking it reads standard input, in every mode the list names.
TEST_F(CrcCheck, ALineNamingStandardInputChecksStandardInput) {
    const auto listing = run_brodix({"crc", "--all", "-"}, "123456789");
    ASSERT_EQ(listing.status, 0) << listing.err;
    dir_.write("sums", listing.out);
    auto r = run_brodix({"crc", "--check", "sums"}, "123456789");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, "-: mode "), 8u) << r.out;
    EXPECT_EQ(occurrences(r.out, " OK\n"), 8u) << r.out;
    r = run_brodix({"crc", "--check", "sums"}, "something else");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(occurrences(r.out, " FAILED\n"), 8u) << r.out;
    // Standard input that is itself the list cannot also be checked.
    r = run_brodix({"crc", "--check", "-"}, listing.out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("standard input is read as a list"), std::string::npos) << r.err;
}

// A list of all eight modes of a file that is gone: one error for the file, not one per mode.
TEST_F(CrcCheck, AFileThatCannotBeReadIsReportedOnce) {
    dir_.write("gone", "123456789");
    dir_.write("kept", "123456789");
    const auto listing = run_brodix({"crc", "--all", "gone", "kept"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    dir_.write("sums", listing.out);
    fs::remove(dir_ / "gone");
    const auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(occurrences(r.out, "gone"), 1u) << r.out;
    EXPECT_NE(r.out.find("gone: mode 0 FAILED to read\n"), std::string::npos) << r.out;
    EXPECT_EQ(occurrences(r.out, "kept: mode"), 8u) << r.out;
    EXPECT_EQ(occurrences(r.err, "cannot checksum gone"), 1u) << r.err;
    EXPECT_EQ(line_count(r.err), 1) << r.err;
}

#if !defined(_WIN32)
// A name with a line end or a backslash is written escaped, on a line that starts with a backslash, and read
// back; a crafted name cannot add a line to the list.
TEST_F(CrcCheck, NamesWithLineEndsAndBackslashesAreEscapedAndReadBack) {
    const std::string crafted = "x\n89A1897F  mode 1  32-bit, msb first, plain     victim";
    const std::vector<std::string> names{"two\nlines", "back\\slash", "cr\r", crafted};
    for (const std::string &n : names) dir_.write(n, "123456789 " + n);
    dir_.write("victim", "not what the crafted line says");
    std::vector<std::string> args{"crc"};
    args.insert(args.end(), names.begin(), names.end());
    const auto listing = run_brodix(args);
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_EQ(line_count(listing.out), 4) << listing.out;
    EXPECT_NE(listing.out.find("  two\\nlines\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("  back\\\\slash\n"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("\n89A1897F"), std::string::npos) << listing.out;  // no line of its own
    for (std::size_t at = 0; at < listing.out.size(); at = listing.out.find('\n', at) + 1)
        EXPECT_EQ(listing.out[at], '\\') << "each of these lines is escaped from its start: " << listing.out;

    dir_.write("sums", listing.out);
    auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "\\two\\nlines: mode 0 OK\n\\back\\\\slash: mode 0 OK\n\\cr\\r: mode 0 OK\n"
              "\\x\\n89A1897F  mode 1  32-bit, msb first, plain     victim: mode 0 OK\n");

    dir_.write("two\nlines", "changed");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\\two\\nlines: mode 0 FAILED\n"), std::string::npos) << r.out;

    // An escaped line with a sequence that no name gives is malformed.
    dir_.write("sums", "\\31C3      mode 0  CRC-16/XMODEM                bad\\tname\n");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sums line 1 is not a line"), std::string::npos) << r.err;
}

// Control characters of a name never reach the terminal raw: an escape sequence or a line end in a name is shown
// escaped in the message.
TEST_F(CrcCheck, ControlCharactersInMessagesAreShownEscaped) {
    const std::string name = "a\x1b[2Jb\nc\x7f";
    const auto r = run_brodix({"crc", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x7f'), std::string::npos) << r.err;
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot checksum a\\x1B[2Jb\\nc\\x7F: No such file or directory"), std::string::npos) << r.err;
    brodix_cli::scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    const auto d = run_brodix({"des", "encrypt", name});
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err.find('\x1b'), std::string::npos) << d.err;
    EXPECT_EQ(line_count(d.err), 1) << d.err;
}

// A backslash in a name is shown doubled in a message, as in a listing: a name that holds a backslash and an n and
// one that holds a line feed are told apart.
TEST_F(CrcCheck, NamesThatDifferByABackslashGiveDifferentMessages) {
    const auto r = run_brodix({"crc", "lit\\nname", "lit\nname"});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(line_count(r.err), 2) << r.err;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind("brodix: cannot checksum lit\\\\nname: No such file or directory", 0), 0u) << r.err;
    EXPECT_EQ(r.err.substr(first.size() + 1).rfind("brodix: cannot checksum lit\\nname: No such file or directory", 0),
              0u)
        << r.err;
}

// `crc -` reads standard input whatever it is: a socket has no name that the module could open, so brodix reads
// it into a scratch file, which it removes again.
TEST_F(CrcCheck, StandardInputFromASocket) {
    temp_dir tmp;
    brodix_cli::scoped_env tmpdir("TMPDIR", tmp.path().string());
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"crc", "--value", "--mode", "3", "-"}, "BD06D8DA\n"},
        {{"crc", "--all", "--value", "-"}, "31C3\n89A1897F\n906E\nBD06D8DA\n2189\n2DFD2D88\nD64E\nC30E5676\n"},
    };
    for (const auto &c : cases) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        ASSERT_EQ(::write(ends[0], "123456789", 9), 9);
        ::shutdown(ends[0], SHUT_WR);
        const auto r = brodix_cli::run_brodix_on(c.args, ends[1], -1);
        ::close(ends[0]);
        ::close(ends[1]);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
}
#endif

}  // namespace
