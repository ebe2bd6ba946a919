// brodix crc end to end: every mode, standard input, several files, files that cannot be read, --value and
// --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fifo_ends.h"
#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::service;

// The checksum lines of the nine digits "123456789" in the eight modes.
const char *const digit_lines[8] = {
    "31C3      mode 0  CRC-16/XMODEM                ",  //
    "89A1897F  mode 1  32-bit, msb first, plain     ",  //
    "906E      mode 2  16-bit, lsb first, inverted  ",  //
    "BD06D8DA  mode 3  32-bit, lsb first, inverted  ",  //
    "2189      mode 4  CRC-16/KERMIT                ",  //
    "2DFD2D88  mode 5  32-bit, lsb first, plain     ",  //
    "D64E      mode 6  16-bit, msb first, inverted  ",  //
    "C30E5676  mode 7  32-bit, msb first, inverted  ",  //
};

// Joins the eight lines of digit_lines in mode order, each ended by the name and a line feed: what
// --all prints for one file that holds the nine digits. The name has to be spelled as on the
// command line, since the listing repeats it as given.
std::string all_digit_lines(const std::string &name) {
    std::string out;
    for (const char *line : digit_lines) out += line + name + "\n";
    return out;
}

// Each mode is reached in two ways, within --all and alone by --mode, and both must print the same
// line.
TEST(Crc, EveryModeGivesItsCheckValue) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("digits", "123456789").string();
    EXPECT_EQ(run_brodix({"crc", "--all", f}).out, all_digit_lines(f));
    for (int mode = 0; mode < 8; ++mode) {
        const auto r = run_brodix({"crc", "--mode", std::to_string(mode), f});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, digit_lines[mode] + f + "\n");
    }
}

TEST(Crc, ModeZeroIsTheDefault) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("digits", "123456789").string();
    EXPECT_EQ(run_brodix({"crc", f}).out, digit_lines[0] + f + "\n");
}

// The scratch folder is put in a temp_dir of its own through both TMPDIR and TMP, so the test can
// ask afterwards whether it is empty. The listing names standard input "-".
TEST(Crc, StandardInputIsReadAndItsScratchFileRemoved) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir tmp;
    brodix_cli::scoped_env tmpdir("TMPDIR", tmp.path().string());
    brodix_cli::scoped_env tmpvar("TMP", tmp.path().string());
    const auto r = run_brodix({"crc", "--all", "-"}, "123456789");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, all_digit_lines("-"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// An empty file gives 0 in every mode, the inverted ones included: nothing is complemented.
TEST(Crc, EmptyFileChecksumsToZeroInEveryMode) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("empty", "").string();
    const auto r = run_brodix({"crc", "--all", "--value", f});
    EXPECT_EQ(r.status, 0) << r.err;
    // The width stays fixed at zero: four digits in the even modes, which are 16-bit, and eight in
    // the odd ones, which are 32-bit.
    EXPECT_EQ(r.out, "0000\n00000000\n0000\n00000000\n0000\n00000000\n0000\n00000000\n");
}

TEST(Crc, AFileThatCannotBeReadIsNamedWithTheSystemsReasonAndTheOthersAreDone) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string a = dir.write("a", "123456789").string();
    const std::string missing = (dir / "missing").string();
    const std::string folder = dir.path().string();
    // The good file stands on both sides of the two bad ones, so its second listing line shows
    // that the run goes on after a failure. The exit status is still 1.
    const auto r = run_brodix({"crc", a, missing, folder, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, digit_lines[0] + a + "\n" + digit_lines[0] + a + "\n");
    EXPECT_EQ(brodix_cli::line_count(r.err), 2) << r.err;
    EXPECT_NE(r.err.find("brodix: cannot checksum " + missing + ": " + brodix_cli::missing_file_words() + " (mode 0: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("A0004:0125 point 1 (file_crc: the file cannot be opened)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("brodix: cannot checksum " + folder + ": Is a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err;  // the system's reason, no guess beside it
}

#if !defined(_WIN32)
// Standard input that cannot be read is reported with the system's reason, in one mode as in all eight.
TEST(Crc, StandardInputThatIsAFolderIsNamedWithTheSystemsReason) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    // With --all the same failure could come up eight times; one line on standard error is
    // expected in both runs.
    for (const auto &args : {std::vector<std::string>{"crc", "-"}, {"crc", "--all", "-"}}) {
        const auto r = run_brodix(args, {}, {dir.path().string(), ""});
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(": Is a directory"), std::string::npos) << r.err;
    }
}
#endif

TEST(Crc, ValueAloneOneLinePerFileAndMode) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string digits = dir.write("digits", "123456789").string();
    const std::string one = dir.write("one", "A").string();
    // A leading zero is accepted, "03" being mode 3. Values carry no name here, so only the order
    // of the files on the command line tells which is whose.
    EXPECT_EQ(run_brodix({"crc", "--value", "--mode", "03", digits, one}).out, "BD06D8DA\nD3266174\n");
    EXPECT_EQ(run_brodix({"crc", "--value", "--mode", "2", one}).out, "A30A\n");  // not CRC-16/IBM-SDLC's A3F5
    const auto all = run_brodix({"crc", "--all", "--value", digits});
    EXPECT_EQ(all.out, "31C3\n89A1897F\n906E\nBD06D8DA\n2189\n2DFD2D88\nD64E\nC30E5676\n");
}

// The recipe of the manual: a fixed prefix turns an inverted mode into the catalogue CRC of that polynomial.
TEST(Crc, CatalogueValuesThroughAPrefix) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    // The checksum over prefix and data together must equal the catalogue CRC of the data alone.
    // "A" in mode 2 gives A30A by itself, as tested above, but A3F5 behind its prefix. With empty
    // data the file still holds the four prefix bytes, and their checksum is 0, the CRC-32 of no
    // data. For the nine digits in mode 6 the prefix leaves the value as it is, D64E.
    const struct {
        const char *prefix;
        const char *mode;
        const char *data;
        const char *value;
    } cases[] = {
        {"\x9d\x0a\x26\x92", "3", "123456789", "CBF43926"},  // CRC-32
        {"\x9d\x0a\x26\x92", "3", "A", "D3D99E8B"},
        {"\x9d\x0a\x26\x92", "3", "", "00000000"},
        {"\xde\x0c", "2", "A", "A3F5"},    // CRC-16/IBM-SDLC
        {"{0", "6", "123456789", "D64E"},  // CRC-16/GENIBUS
    };
    for (const auto &c : cases) {
        // Both parts are read as C strings, so a prefix or data with a zero byte would be cut
        // short there.
        const std::string f = dir.write("prefixed", std::string(c.prefix) + c.data).string();
        EXPECT_EQ(run_brodix({"crc", "--value", "--mode", c.mode, f}).out, std::string(c.value) + "\n") << c.data;
    }
}

TEST(Crc, CheckFindsTheOneChangedFile) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    // The list holds bare names, which --check looks up from the current folder, so listing and
    // checking both run inside dir.
    brodix_cli::scoped_cwd here(dir.path());
    dir.write("a", "123456789");
    // A name with a space must survive the listing and the reading back.
    dir.write("b b", "some other text");
    dir.write("c", "");
    const auto listing = run_brodix({"crc", "--all", "a", "b b", "c"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    dir.write("sums", listing.out);
    auto r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Three files in eight modes give 24 result lines.
    EXPECT_EQ(brodix_cli::line_count(r.out), 24);
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("b b: mode 7 OK\n"), std::string::npos) << r.out;

    // One more character changes the checksum in all eight modes, while "a" and "c" must still
    // pass.
    dir.write("b b", "some other text!");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    for (int mode = 0; mode < 8; ++mode) {
        const std::string m = std::to_string(mode);
        EXPECT_NE(r.out.find("a: mode " + m + " OK\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("b b: mode " + m + " FAILED\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("c: mode " + m + " OK\n"), std::string::npos) << r.out;
    }
    // The summary counts checksums, not files: the one changed file accounts for eight.
    EXPECT_NE(r.err.find("8 of 24 checksums"), std::string::npos) << r.err;

    std::filesystem::remove(dir / "c");
    dir.write("sums", listing.out + "not a listing line\n");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    // The file that cannot be read is reported at the first mode listed for it, mode 0.
    EXPECT_NE(r.out.find("c: mode 0 FAILED to read\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cannot checksum c: " + brodix_cli::missing_file_words()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sums line 25 is not a line of \"brodix crc\""), std::string::npos) << r.err;

    // One checksum of one: the count in the singular.
    dir.write("one", "123456789");
    dir.write("sums", run_brodix({"crc", "one"}).out);
    // Same length, only the last digit differs, so the mismatch comes from the content alone.
    dir.write("one", "123456780");
    r = run_brodix({"crc", "--check", "sums"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("brodix: 1 of 1 checksum did not match"), std::string::npos) << r.err;
}

TEST(Crc, TraceAddsTheLastFunctionTag) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    // The option stands before the command, and the missing file provides the failure that the
    // trace line describes.
    const auto r = run_brodix({"--trace", "crc", (dir / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("last function tag A0004:0125 (file_crc)"), std::string::npos) << r.err;
}

#if !defined(_WIN32)
// A pipe on standard input, read once: the module reads it by its system name, and brodix makes no copy.
TEST(Crc, StandardInputFromAPipeIsReadWithoutACopy) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    // Kept apart from dir, which holds the FIFO and later the comparison file, so that it can be
    // expected empty at the end.
    temp_dir tmp;
    brodix_cli::scoped_env tmpdir("TMPDIR", tmp.path().string());
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // These 100009 bytes are more than the 65536 a Linux pipe holds by default, so the data cannot
    // all wait in the pipe: the writer has to be at work while brodix reads. It is therefore
    // started before the run and joined after it.
    const std::string data = std::string(100000, 'z') + "123456789";
    brodix_cli::fifo_writer writer(fifo, data);
    const auto r = run_brodix({"crc", "--value", "--mode", "3", "-"}, {}, {fifo.string(), ""});
    writer.join();
    // Only this one failure, status 1 with point 2 of the tag, skips the test; any other goes on
    // to fail the expectations below. The skip returns from the test, so it comes after the join.
    if (r.status == 1 && r.err.find("A0004:0125 point 2") != std::string::npos)
        GTEST_SKIP() << "the module's file checksum does not read a pipe to its end in this build: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected value is taken from a regular file with the same bytes: the test compares two
    // ways of reading, while the values themselves are fixed by the tests above.
    const std::string f = dir.write("same", data).string();
    EXPECT_EQ(r.out, run_brodix({"crc", "--value", "--mode", "3", f}).out);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}
#endif

}  // namespace
