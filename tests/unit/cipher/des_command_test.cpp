/*
 * Checks des_command from the caller's side: what it does to the buffer for good and odd lengths,
 * modes and directions, and what it must leave alone. Most tests copy kText or kEcb into a fresh
 * buffer, run it in place through command(), and compare the result with the other constant or
 * with the untouched input. Odd arguments are expected to return 0 as well, so the buffer
 * contents, not the result code, show whether any work was done.
 */
#include "cipher/des_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brodix1d {
namespace {

using bytes = std::vector<std::uint8_t>;

const bytes kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
// The ECB tests pass this non-zero IV too and still expect kEcb, so an IV that leaked into ECB
// would show up.
const bytes kIv = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
// "Now is the time for all " and its ECB encryption under kKey.
const bytes kText = {0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74, 0x68, 0x65, 0x20, 0x74,
                     0x69, 0x6D, 0x65, 0x20, 0x66, 0x6F, 0x72, 0x20, 0x61, 0x6C, 0x6C, 0x20};
const bytes kEcb = {0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15, 0x6A, 0x27, 0x17, 0x87,
                    0xAB, 0x88, 0x83, 0xF9, 0x89, 0x3D, 0x51, 0xEC, 0x4B, 0x56, 0x3B, 0x53};

// The command over buf with the given length, key and IV; returns its result.
std::int32_t command(bytes &buf, std::int32_t length, const bytes &key, const bytes &iv, std::int32_t mode,
                     std::int32_t direction) {
    // The args hold bare pointers into the vectors, and length is passed on separately from
    // buf.size(), so a positive length must not exceed the buffer.
    const des_args args{buf.data(), length, key.data(), iv.data(), mode, direction};
    return des_command(&args);
}

bytes slice(const bytes &b, std::size_t from, std::size_t to) { return bytes(b.begin() + from, b.begin() + to); }

// For these lengths processed is the length rounded down to a multiple of 8: 23 bytes hold two
// whole blocks, so 16.
struct length_case {
    std::int32_t length;
    std::size_t processed;  // bytes encrypted from the start; the rest stays as it was
};

class DesCommandLength : public ::testing::TestWithParam<length_case> {};

// The buffer holds all 24 bytes whatever length is passed, so a write past the last whole block is
// caught by the tail comparison.
TEST_P(DesCommandLength, ProcessesWholeBlocksOnlyAndLeavesTheTailAlone) {
    const length_case c = GetParam();
    bytes buf = kText;
    EXPECT_EQ(command(buf, c.length, kKey, kIv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT), 0);
    EXPECT_EQ(slice(buf, 0, c.processed), slice(kEcb, 0, c.processed));
    EXPECT_EQ(slice(buf, c.processed, buf.size()), slice(kText, c.processed, kText.size()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DesCommandLength,
                         ::testing::Values(length_case{0, 0}, length_case{7, 0}, length_case{13, 8},
                                           length_case{16, 16}, length_case{23, 16}, length_case{24, 24}));

// Covers negative multiples of 8 as well as other values, and INT32_MIN, which has no positive
// counterpart in 32 bits.
TEST(DesCommand, NegativeLengthProcessesNothing) {
    for (const std::int32_t length : {-1, -8, -13, INT32_MIN}) {
        bytes buf = kText;
        EXPECT_EQ(command(buf, length, kKey, kIv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT), 0) << length;
        EXPECT_EQ(buf, kText) << length;
        EXPECT_EQ(command(buf, length, kKey, kIv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT), 0) << length;
        EXPECT_EQ(buf, kText) << length;
    }
}

// With even parity throughout, an odd-parity adjustment written back to the caller's key would
// alter every byte, for example 0x00 to 0x01.
TEST(DesCommand, ParityModeChangesNothingTheHostSees) {
    bytes buf = kText;
    bytes key = {0x00, 0x03, 0xFF, 0x11, 0x22, 0x44, 0x88, 0x7E};  // every byte of even parity
    const bytes key_before = key;
    const bytes iv_before = kIv;
    EXPECT_EQ(
        command(buf, static_cast<std::int32_t>(buf.size()), key, kIv, BRODIX1D_DES_MODE_PARITY, BRODIX1D_DES_ENCRYPT),
        0);
    EXPECT_EQ(buf, kText);
    EXPECT_EQ(key, key_before);
    EXPECT_EQ(kIv, iv_before);
}

TEST(DesCommand, ModesOtherThanParityAndCbcRunEcb) {
    for (const std::int32_t mode : {1, 3, -1, 0x7FFFFFFF}) {
        bytes buf = kText;
        EXPECT_EQ(command(buf, 24, kKey, kIv, mode, BRODIX1D_DES_ENCRYPT), 0) << mode;
        EXPECT_EQ(buf, kEcb) << mode;
    }
}

TEST(DesCommand, AnyNonZeroDirectionDecryptsInEcb) {
    for (const std::int32_t direction : {1, 2, -1}) {
        bytes buf = kEcb;
        EXPECT_EQ(command(buf, 24, kKey, kIv, BRODIX1D_DES_MODE_ECB, direction), 0) << direction;
        EXPECT_EQ(buf, kText) << direction;
    }
}

// Unlike ECB, where 2 and -1 decrypt, CBC does nothing for them and still returns 0.
TEST(DesCommand, CbcDirectionOtherThanZeroOrOneLeavesTheBuffer) {
    for (const std::int32_t direction : {2, -1}) {
        bytes buf = kText;
        EXPECT_EQ(command(buf, 24, kKey, kIv, BRODIX1D_DES_MODE_CBC, direction), 0) << direction;
        EXPECT_EQ(buf, kText) << direction;
    }
}

TEST(DesCommand, CbcLeavesTheHostKeyAndIvAsTheyWere) {
    bytes buf = kText;
    const bytes key = kKey;
    const bytes iv = kIv;
    EXPECT_EQ(command(buf, 24, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT), 0);
    // Without this check a command that did nothing would pass the round trip below.
    EXPECT_NE(buf, kText);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(iv, kIv);
    // Decrypting with the same, unchanged IV gives the text back.
    EXPECT_EQ(command(buf, 24, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT), 0);
    EXPECT_EQ(buf, kText);
}

// Flipping the lowest bit turns each odd-parity byte of kKey even (0x01 to 0x00, 0x23 to 0x22), so
// this also shows that a key of wrong parity is accepted and gives the same ciphertext.
TEST(DesCommand, ParityBitsOfTheKeyDoNotMatter) {
    bytes flipped = kKey;
    for (auto &k : flipped) k ^= 0x01;
    for (const std::int32_t mode : {BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_MODE_CBC}) {
        bytes a = kText;
        bytes b = kText;
        EXPECT_EQ(command(a, 24, kKey, kIv, mode, BRODIX1D_DES_ENCRYPT), 0);
        EXPECT_EQ(command(b, 24, flipped, kIv, mode, BRODIX1D_DES_ENCRYPT), 0);
        EXPECT_EQ(a, b) << mode;
    }
}

TEST(DesCommand, ReadsAKeyAndIvAtAnyAlignment) {
    // Key, IV and buffer one byte past an aligned address.
    bytes key(9), iv(9), buf(25);
    std::copy(kKey.begin(), kKey.end(), key.begin() + 1);
    std::copy(kIv.begin(), kIv.end(), iv.begin() + 1);
    std::copy(kText.begin(), kText.end(), buf.begin() + 1);
    const des_args args{buf.data() + 1, 24, key.data() + 1, iv.data() + 1, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT};
    EXPECT_EQ(des_command(&args), 0);
    EXPECT_EQ(slice(buf, 1, 25), kEcb);
    // The byte before the text started as zero and must stay so.
    EXPECT_EQ(buf[0], 0);
}

}  // namespace
}  // namespace brodix1d
