// brodix des --pad: PKCS#7 padding as other encryption tools write it.  Where OpenSSL's libcrypto is at hand the
// output is compared with its DES over the padded text; everywhere a wrong padding is refused and nothing of
// it is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "des_fixture.h"

#if defined(BRODIX1D_TEST_OPENSSL)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#endif

namespace {

using brodix1d::testing::read_file;
using brodix_cli::des_key_hex;
using brodix_cli::entries;
using brodix_cli::line_count;
using brodix_cli::run_brodix;
using brodix_cli::scoped_env;

const char *const iv_hex = "FEDCBA9876543210";

// The cipher's fixture with the key in the environment.
class DesPad : public brodix_cli::Des {
protected:
    scoped_env key{"BRODIX_DES_KEY", des_key_hex};
};

std::string text_of_length(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 29 + i / 11);
    return s;
}

std::vector<std::string> des_args(const char *direction, bool cbc, const std::string &in, const std::string &out) {
    std::vector<std::string> args{"des", direction, "--pad"};
    if (cbc) args.insert(args.end(), {"--cbc", "--iv", iv_hex});
    args.insert(args.end(), {in, out});
    return args;
}

#if defined(BRODIX1D_TEST_OPENSSL)
void from_hex(const char *hex, unsigned char *out) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
}

// The text padded by PKCS#7 and encrypted by OpenSSL's DES.
std::string openssl_padded_encryption(const std::string &plain, bool cbc) {
    const std::size_t count = 8 - plain.size() % 8;
    std::string text = plain + std::string(count, static_cast<char>(count));
    DES_cblock key_block;
    from_hex(des_key_hex, key_block);
    DES_key_schedule ks;
    DES_set_key_unchecked(&key_block, &ks);
    auto *data = reinterpret_cast<unsigned char *>(text.data());
    if (cbc) {
        DES_cblock iv;
        from_hex(iv_hex, iv);
        DES_ncbc_encrypt(data, data, static_cast<long>(text.size()), &ks, &iv, DES_ENCRYPT);
    } else {
        for (std::size_t i = 0; i < text.size(); i += 8) {
            auto *block = reinterpret_cast<DES_cblock *>(data + i);
            DES_ecb_encrypt(block, block, &ks, DES_ENCRYPT);
        }
    }
    return text;
}

// Lengths around the block and around brodix's chunks of 256 KiB: empty, short, whole (a block of padding
// alone), a last chunk that is exactly full, and a tail after whole chunks.
TEST_F(DesPad, EncryptionMatchesOpenSslAndDecryptionRemovesThePadding) {
    const std::size_t chunk = std::size_t{1} << 18;
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{22},
                                     chunk - 3, chunk, chunk + 8, 2 * chunk + 5}) {
        const std::string plain = text_of_length(length);
        const std::string in = dir.write("plain", plain).string();
        for (const bool cbc : {false, true}) {
            const std::string expected = openssl_padded_encryption(plain, cbc);
            auto r = run_brodix(des_args("encrypt", cbc, in, (dir / "c").string()));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string cipher = read_file(dir / "c");
            EXPECT_EQ(cipher.size(), expected.size()) << length;
            EXPECT_TRUE(cipher == expected) << "length " << length << (cbc ? " CBC" : " ECB");
            // OpenSSL's output decrypts to the text, by file and through standard input alike.
            const std::string theirs = dir.write("theirs", expected).string();
            r = run_brodix(des_args("decrypt", cbc, theirs, (dir / "p").string()));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(read_file(dir / "p") == plain) << "length " << length << (cbc ? " CBC" : " ECB");
            r = run_brodix(des_args("decrypt", cbc, "-", "-"), expected);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(r.out == plain) << "length " << length << (cbc ? " CBC" : " ECB");
        }
    }
}
#endif

TEST_F(DesPad, WholeInputGetsAFullBlockAndTheRoundTripHolds) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{16}}) {
        const std::string plain = text_of_length(length);
        auto r = run_brodix(des_args("encrypt", true, "-", "-"), plain);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.size(), length - length % 8 + 8);
        r = run_brodix(des_args("decrypt", true, "-", "-"), r.out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, plain);
    }
}

// A wrong key, a damaged last block or an input that was never padded shows as a wrong padding: exit status 1,
// one line, the existing OUT as it was, nothing on standard output.
TEST_F(DesPad, AWrongPaddingIsAnErrorThatWritesNothing) {
    const std::string plain = "sixteen bytes!!!";
    auto r = run_brodix(des_args("encrypt", false, "-", "-"), plain);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string good = r.out;
    std::string damaged = good;
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    r = run_brodix({"des", "encrypt", "-", "-"}, plain);  // whole blocks, no padding
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string unpadded = r.out;

    const std::string target = dir.write("target", "precious contents").string();
    const std::size_t before = entries(dir.path()) + 1;  // and the input
    const struct {
        std::string input;
        const char *key;
        const char *what;
    } cases[] = {
        {good, "FEDCBA9876543210", "wrong key"},
        {damaged, des_key_hex, "damaged last block"},
        {unpadded, des_key_hex, "never padded"},
    };
    for (const auto &c : cases) {
        scoped_env key_now("BRODIX_DES_KEY", c.key);
        const std::string in = dir.write("in", c.input).string();
        for (const std::string &out : {target, std::string("-")}) {
            r = run_brodix(des_args("decrypt", false, in, out));
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_EQ(line_count(r.err), 1) << r.err;
            EXPECT_NE(r.err.find("padding is wrong"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_EQ(read_file(target), "precious contents") << c.what;
        }
    }
    EXPECT_EQ(entries(dir.path()), before);
}

// A file and a pipe of the same length get the same words.
// What the padding check cannot see, as the help says: in CBC a wrong IV or a damaged block before the last one
// changes only the blocks it reaches, the last block's padding stays valid and decryption succeeds.
TEST_F(DesPad, AWrongIvOrAnEarlyDamageIsNotSeenByThePaddingCheck) {
    const std::string plain = text_of_length(40);
    auto r = run_brodix(des_args("encrypt", true, "-", "-"), plain);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string damaged = r.out;
    damaged[3] = static_cast<char>(damaged[3] ^ 0x10);  // the first block
    const struct {
        std::string input;
        const char *iv;
        std::size_t wrong_from, wrong_to;  // the bytes of the output that differ from the plain text
    } cases[] = {
        {r.out, "0000000000000000", 0, 8},
        {damaged, iv_hex, 0, 16},  // the block itself, and one byte of the next through the chaining
    };
    for (const auto &c : cases) {
        auto args = des_args("decrypt", true, "-", "-");
        args[args.size() - 3] = c.iv;
        const auto d = run_brodix(args, c.input);
        ASSERT_EQ(d.status, 0) << d.err;
        ASSERT_EQ(d.out.size(), plain.size());
        EXPECT_NE(d.out.substr(c.wrong_from, c.wrong_to - c.wrong_from),
                  plain.substr(c.wrong_from, c.wrong_to - c.wrong_from));
        EXPECT_EQ(d.out.substr(c.wrong_to), plain.substr(c.wrong_to));
    }
}

TEST_F(DesPad, DecryptionRefusesALengthThatNoPaddedFileHas) {
    const std::string target = dir.write("target", "precious contents").string();
    const struct {
        std::size_t length;
        const char *says;
    } cases[] = {
        {0, "with --pad: it is empty\n"},
        {9, "with --pad: it is 9 bytes, and a padded encryption is a whole number of 8-byte blocks\n"},
        {23, "with --pad: it is 23 bytes, and a padded encryption is a whole number of 8-byte blocks\n"},
    };
    for (const auto &c : cases) {
        const std::string in = dir.write("in", text_of_length(c.length)).string();
        auto r = run_brodix(des_args("decrypt", true, in, target));
        EXPECT_EQ(r.status, 1) << c.length;
        EXPECT_EQ(brodix_cli::lines_of(r.err), "brodix: cannot decrypt " + in + " " + c.says);
        EXPECT_EQ(read_file(target), "precious contents");
        r = run_brodix(des_args("decrypt", true, "-", target), text_of_length(c.length));
        EXPECT_EQ(r.status, 1) << c.length;
        EXPECT_EQ(brodix_cli::lines_of(r.err), std::string("brodix: cannot decrypt standard input ") + c.says);
        EXPECT_EQ(read_file(target), "precious contents");
    }
}

TEST_F(DesPad, PadAndKeepTailExcludeEachOther) {
    const auto r = run_brodix({"des", "encrypt", "--pad", "--keep-tail", "-"}, "x");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--pad or --keep-tail, not both"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
