// brodix des end to end: the message example, keys from files and the environment, where the output goes,
// partial blocks, long files, standard streams, and failures that must leave the target as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "des_fixture.h"
#include "module_session.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix_cli::bytes;
using brodix_cli::Des;
using brodix_cli::DesRefusal;
using brodix_cli::entries;
using brodix_cli::line_count;
using brodix_cli::run_brodix;
using brodix_cli::scoped_env;

// These 24 bytes are exactly three DES blocks, so the tests that use the text as it stands need
// neither --pad nor --keep-tail. Appending "tail!" makes 29 bytes, three blocks and a tail of 5.
const std::string message = "Now is the time for all ";
// The key as 8 raw bytes, for the direct call of the module in the long file test, which takes a
// pointer to key bytes and not a key file.
const std::string key_raw = bytes(brodix_cli::des_key_hex);
// ECB ciphers each block on its own, so this value stays a valid prefix when a tail is appended to
// the message; the --keep-tail test relies on that.
const std::string ecb_cipher = bytes("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
// Holds for the IV 1234567890ABCDEF alone: a test that compares with it must pass that IV.
const std::string cbc_cipher = bytes("E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6");

// The two key files differ in form: lower-case hex digits with a line end, and 8 raw bytes. Both
// must give the same ciphertext. The second pass writes to the names that the first one left
// behind, so it also covers replacing an existing OUT.
TEST_F(Des, MessageExampleInEcbAndBackWithEitherKeyFile) {
    const std::string in = dir.write("plain", message).string();
    const std::string out = (dir / "cipher").string();
    for (const std::string &key : {hex_key, raw_key}) {
        auto r = run_brodix({"des", "encrypt", "--key-file", key, in, out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(out), ecb_cipher);
        r = run_brodix({"des", "decrypt", "--key-file", key, out, (dir / "back").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dir / "back"), message);
    }
}

// No --key-file is given, so the key can come from the variable alone, which the fixture otherwise
// keeps out of the environment.
TEST_F(Des, MessageExampleInCbcWithTheKeyFromTheEnvironment) {
    scoped_env key("BRODIX_DES_KEY", "0123456789ABCDEF");
    const std::string in = dir.write("plain", message).string();
    // The IV is written in lower case here and in upper case for the decryption below: both
    // spellings must mean the same 8 bytes.
    auto r = run_brodix({"des", "encrypt", "--cbc", "--iv", "1234567890abcdef", in, (dir / "c").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "c"), cbc_cipher);
    r = run_brodix({"des", "decrypt", "--cbc", "--iv", "1234567890ABCDEF", "--in-place", (dir / "c").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "c"), message);
}

// `brodix des encrypt plain > plain.des`: without OUT the result goes to standard output and IN stays as it was,
// however often it is run.
TEST_F(Des, WithoutOutTheOutputGoesToStandardOutput) {
    const std::string in = dir.write("plain", message).string();
    // Two runs, because one would not show every mistake: had the first replaced the input, the
    // second would encrypt ciphertext and print something else.
    for (int run = 0; run < 2; ++run) {
        const auto r = run_brodix({"des", "encrypt", "--key-file", hex_key, in});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, ecb_cipher);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(in), message);
    }
}

TEST_F(Des, InPlaceIsAskedForAndReplacesTheFileLeavingNothingElse) {
    for (const char *option : {"--in-place", "-i"}) {
        // Written anew for each option, since the pass before left ciphertext under this name.
        const std::string in = dir.write("plain", message).string();
        // Counted after the input exists: replacing it keeps the number equal, while a scratch
        // file left behind would raise it.
        const std::size_t before = entries(dir.path());
        const auto r = run_brodix({"des", "encrypt", option, "--key-file", hex_key, in});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(in), ecb_cipher) << option;
        EXPECT_EQ(entries(dir.path()), before);
    }
}

// These are usage errors, hence status 2. The fixture is the one without the check for a built
// cipher, so the refusals are tested even where the module cannot run.
TEST_F(DesRefusal, InPlaceNeedsARegularFileAndNoOut) {
    const std::string in = dir.write("plain", message).string();
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"des", "encrypt", "-i", "--key-file", hex_key, in, (dir / "out").string()}, "--in-place takes IN alone"},
        {{"des", "encrypt", "-i", "--key-file", hex_key, "-"}, "- is not one"},
        {{"des", "encrypt", "-i", "--key-file", hex_key, dir.path().string()}, "is not one"},
    };
    for (const auto &c : cases) {
        // Each case gets the message on standard input, so the one that names "-" has something to
        // read and is refused for the option, not for an empty stream.
        const auto r = run_brodix(c.args, message);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(in), message);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// A missing IN is reported with the system's words, with --in-place as without it: a failure, not a usage error.
TEST_F(DesRefusal, InPlaceOnAMissingFileSaysWhatTheSystemSays) {
    const std::string absent = (dir / "absent").string();
    // The first element spells out its type because a nested braced list gives the compiler
    // nothing to deduce from; the second is then converted to the same vector type.
    for (const auto &args : {std::vector<std::string>{"des", "encrypt", "-i", "--key-file", hex_key, absent},
                             {"des", "encrypt", "--key-file", hex_key, absent, (dir / "out").string()}}) {
        const auto r = run_brodix(args);
        // The third argument, "-i" or "--key-file", tells in a failure report which of the two
        // command lines was run.
        EXPECT_EQ(r.status, 1) << args[2];
        // The whole of standard error is compared, so an additional line would fail as well. The
        // system's words differ between platforms and come from a helper; carriage returns are
        // dropped first.
        EXPECT_EQ(brodix_cli::lines_of(r.err),
                  "brodix: cannot open " + absent + ": " + brodix_cli::missing_file_words() + "\n")
            << args[2];
        EXPECT_FALSE(fs::exists(absent));
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// An input that is not a whole number of blocks is refused before anything is written, and the message names
// the choices that can help: --pad or --keep-tail to encrypt, only --keep-tail to decrypt (a padded encryption
// is whole blocks); an existing OUT stays as it was.
TEST_F(Des, APartialLastBlockIsRefusedUnlessAChoiceIsMade) {
    const std::string target = dir.write("target", "precious contents").string();
    // The tail is the length modulo 8: 29 bytes leave 5, 9 leave 1, and 7 or 1 are all tail. The
    // cases with 1 check the singular "byte", for the length and for the tail separately.
    const struct {
        std::string plain;
        const char *length;  // as the message says it
        const char *tail;
    } cases[] = {
        {"1234567", "7 bytes", "the last 7 bytes copied unchanged"},
        {message + "tail!", "29 bytes", "the last 5 bytes copied unchanged"},
        {"123456789", "9 bytes", "the last 1 byte copied unchanged"},
        {"1", "1 byte", "the last 1 byte copied unchanged"},
    };
    for (const auto &c : cases) {
        const std::string in = dir.write("plain", c.plain).string();
        const std::size_t before = entries(dir.path());
        // A std::string and not a char pointer, so that it can be joined to the expected text and
        // compared with "encrypt" by content.
        for (const std::string direction : {"encrypt", "decrypt"}) {
            for (const std::string &out : {target, std::string("-")}) {
                const auto r = run_brodix({"des", direction, "--key-file", hex_key, in, out});
                EXPECT_EQ(r.status, 1) << direction << " " << c.plain.size();
                EXPECT_EQ(line_count(r.err), 1) << r.err;
                EXPECT_NE(r.err.find("cannot " + direction + " " + in + ": it is " + c.length +
                                     ", not a whole number of 8-byte blocks"),
                          std::string::npos)
                    << r.err;
                EXPECT_NE(r.err.find(std::string("--keep-tail (") + c.tail + ")"), std::string::npos) << r.err;
                // Compares two truths: the advice to pad must be there when encrypting and must be
                // absent when decrypting, so either mistake fails.
                EXPECT_EQ(r.err.find("choose --pad") != std::string::npos, direction == "encrypt") << r.err;
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(read_file(target), "precious contents");
                EXPECT_EQ(read_file(in), c.plain);
                EXPECT_EQ(entries(dir.path()), before);
            }
        }
    }
}

// --keep-tail: the module's own rule, said out loud.
TEST_F(Des, KeepTailCopiesTheTailUnchangedWithAWarning) {
    const std::string in = dir.write("plain", message + "tail!").string();
    auto r = run_brodix({"des", "encrypt", "--keep-tail", "--key-file", hex_key, in, (dir / "c").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "c"), ecb_cipher + "tail!");
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("warning: the last 5 bytes of " + in + " were copied unchanged"), std::string::npos) << r.err;
    const std::string tiny = dir.write("tiny", "1234567").string();
    // With 7 bytes there is no whole block, so nothing is enciphered and the output equals the
    // input; the warning is then the one sign of it.
    r = run_brodix({"des", "encrypt", "--keep-tail", "--key-file", hex_key, tiny});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1234567");
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    // A whole input: no warning.
    r = run_brodix({"des", "encrypt", "--keep-tail", "--key-file", hex_key, "-"}, message);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ecb_cipher);
    EXPECT_EQ(r.err, "");
}

TEST_F(Des, StandardInputToStandardOutput) {
    auto r = run_brodix({"des", "encrypt", "--key-file", raw_key, "-"}, message);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ecb_cipher);
    // The remaining two pairings of stream and file: standard input to a named OUT here, a named
    // IN to "-" below, where IN must also stay ciphertext.
    r = run_brodix({"des", "decrypt", "--key-file", raw_key, "-", (dir / "p").string()}, ecb_cipher);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "p"), message);
    const std::string c = dir.write("c", ecb_cipher).string();
    r = run_brodix({"des", "decrypt", "--key-file", raw_key, c, "-"});
    EXPECT_EQ(r.out, message);
    EXPECT_EQ(read_file(c), ecb_cipher);
}

// A round trip alone could not prove the chaining: if both directions started again from the IV at
// each module call, the text would still come back. Hence the ciphertext is also compared with
// that of a single call.
TEST_F(Des, LongFileInCbcIsOneChainAcrossTheModuleCalls) {
    // Longer than the ring of chunks that brodix reads, ciphers and writes at once (it wraps around twice), and
    // not a whole number of blocks.
    std::string plain(2621443, '\0');
    // The length is ten chunks of 256 KiB and 3 bytes, so 3 bytes are left as a tail. The pattern
    // repeats every 896 bytes, which does not divide a chunk, so neighbouring chunks differ and a
    // swapped or repeated one would show.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 131 + i / 7);
    const std::string in = dir.write("long", plain).string();
    auto r = run_brodix({"des", "encrypt", "--cbc", "--iv", "1234567890ABCDEF", "--keep-tail", "--key-file", hex_key,
                         in, (dir / "c").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    // The same text in one call of the module.
    brodix1d::loader::module_session m;
    // The handshake comes after a successful load and before the first call; an ASSERT, because
    // the comparison below means nothing without a working session.
    ASSERT_TRUE(m.load(brodix1d::loader::default_module_path()) && m.handshake());
    std::string expected = plain;
    const std::string iv = bytes("1234567890ABCDEF");
    // The module works in place: `expected` goes in as plain text and holds the ciphertext
    // afterwards. The struct keeps bare pointers, so `expected`, `key_raw` and `iv` must live
    // until the call returns. The length is not a whole number of blocks, and the module leaves
    // the last 3 bytes as they are, which is what --keep-tail has to match.
    des_args a{reinterpret_cast<std::uint8_t *>(expected.data()),
               static_cast<std::int32_t>(expected.size()),
               reinterpret_cast<const std::uint8_t *>(key_raw.data()),
               reinterpret_cast<const std::uint8_t *>(iv.data()),
               BRODIX1D_DES_MODE_CBC,
               BRODIX1D_DES_ENCRYPT};
    ASSERT_EQ(m.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &a), 0);
    EXPECT_TRUE(read_file(dir / "c") == expected);

    // Decrypts with the raw key file what the hex one encrypted, and over its own input, so the
    // long path is also run with --in-place.
    r = run_brodix({"des", "decrypt", "--cbc", "--iv", "1234567890ABCDEF", "--keep-tail", "--in-place", "--key-file",
                    raw_key, (dir / "c").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(dir / "c") == plain);
}

TEST_F(DesRefusal, WrongKeysAreRefusedAndNothingIsWritten) {
    const std::string in = dir.write("plain", message).string();
    // The contents sit just beside the two accepted forms: 15 digits, 7 and 9 raw bytes, 16
    // characters of which one is no hex digit, and two keys in one file. The last two entries
    // cannot be read as files at all.
    const struct {
        std::string key_file;
        const char *says;
    } cases[] = {
        {dir.write("short", "0123456789ABCDE").string(), "holds neither 8 raw bytes nor 16 hex digits"},
        {dir.write("seven", "1234567").string(), "holds neither"},
        {dir.write("nine", "123456789").string(), "holds neither"},
        {dir.write("nothex", "0123456789ABCDEG").string(), "holds neither"},
        {dir.write("two", "0123456789ABCDEF 0123456789ABCDEF").string(), "holds neither"},
        {(dir / "absent").string(), "cannot open"},
        {dir.path().string(), "Is a directory"},
    };
    for (const auto &c : cases) {
        const auto r = run_brodix({"des", "encrypt", "--key-file", c.key_file, in});
        // A key that is not one is a bad argument (2); a key file that cannot be read a failure (1).
        EXPECT_EQ(r.status, std::string(c.says).rfind("holds", 0) == 0 ? 2 : 1) << c.key_file;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(read_file(in), message);
    }
    // Without --key-file the variable is consulted, and 4 digits are too few. The message must
    // name the variable, since there is no file to blame.
    scoped_env bad("BRODIX_DES_KEY", "0123");
    const auto r = run_brodix({"des", "encrypt", in});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("BRODIX_DES_KEY holds no key"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(in), message);
}

TEST_F(DesRefusal, MissingInputFails) {
    const auto r = run_brodix({"des", "encrypt", "--key-file", hex_key, (dir / "absent").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot open"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(DesRefusal, FailuresLeaveTheTargetAsItWas) {
    const std::string target = dir.write("target", "precious contents").string();
    const std::string in = dir.write("plain", message).string();
    fs::create_directory(dir / "sub");
    // Taken after the folder and both files are made, so a new file under any refused name, such
    // as "new", changes the count.
    const std::size_t before = entries(dir.path());
    const std::vector<std::vector<std::string>> failing = {
        {"des", "encrypt", "--key-file", hex_key, (dir / "sub").string(), target},  // input is a folder
        {"des", "encrypt", "--key-file", hex_key, in, (dir / "sub").string()},      // target is a folder
        {"des", "encrypt", "--key-file", hex_key, in, (dir / "no" / "such").string()},
        // A name that ends in a separator stands for a folder: not the file before it, nor a new file.
        {"des", "encrypt", "--key-file", hex_key, in, target + "/"},
        {"des", "encrypt", "--key-file", hex_key, in, (dir / "new").string() + "/"},
#if !defined(_WIN32)
        {"des", "encrypt", "--key-file", hex_key, in, target + "/."},
#endif
    };
    for (const auto &args : failing) {
        const auto r = run_brodix(args);
        // Arguments 4 and 5 are IN and OUT in each of these command lines; a case added with other
        // options would need the same positions.
        EXPECT_EQ(r.status, 1) << args[4] << " " << args[5];
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_EQ(read_file(target), "precious contents");
        EXPECT_EQ(read_file(in), message);
        EXPECT_EQ(entries(dir.path()), before);
    }
}

#if !defined(_WIN32)
TEST_F(Des, AWriteFailureHalfwayLeavesTheOriginalIntact) {
    // The file size limit makes the writes of the new file fail after 16 KiB; the file is encrypted in place.
    std::string plain(300000, 'x');
    const std::string in = dir.write("big", plain).string();
    const std::size_t before = entries(dir.path());
    // Passing the limit raises SIGXFSZ, which would kill the process; an ignored signal stays
    // ignored across exec, so the write returns an error that brodix can report. The "sh" after
    // the script becomes $0, which leaves "$@" as the brodix command, and exec makes the status
    // checked below brodix's own.
    const auto r =
        brodix_cli::run_program({"/bin/sh", "-c", "ulimit -f 16; trap '' XFSZ; exec \"$@\"", "sh",
                                 brodix_cli::brodix_program(), "des", "encrypt", "-i", "--key-file", hex_key, in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    // EXPECT_TRUE on the comparison, so a failure does not print 300000 bytes.
    EXPECT_TRUE(read_file(in) == plain);
    EXPECT_EQ(entries(dir.path()), before);
}
#endif

}  // namespace

#if !defined(_WIN32)
namespace {

TEST_F(Des, ReplacingKeepsPermissionsAndLinks) {
    const std::string in = dir.write("plain", message).string();
    // A mode that a replacement would hardly get by itself: a new file has 0644 under the common
    // umask 022, and mkstemp creates 0600.
    fs::permissions(in, fs::perms(0640));
    fs::create_symlink(in, dir / "link");
    const auto r = run_brodix({"des", "encrypt", "--in-place", "--key-file", hex_key, (dir / "link").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Had the new file been moved over the name given, the link would now be a regular file and
    // its target would still hold the plain text.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_file(in), ecb_cipher);
    EXPECT_EQ(fs::status(in).permissions(), fs::perms(0640));
}

}  // namespace
#endif
